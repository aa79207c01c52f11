import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Auth

// "Confirmar servidor": the scanned tenant, its server's host and full address; layout only.
AppDialogFrame {
    id: dialog

    property ServerConfirmationDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 440

    ColumnLayout {
        width: parent.width
        spacing: 12

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "verified_user"
            color: dialog.theme.primary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Confirmar servidor"
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Label {
            objectName: "tenantName"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.tenantName
            textFormat: Text.PlainText
            font.weight: Font.Bold
            color: dialog.theme.onSurface
        }
        TextEdit {
            objectName: "serverHost"
            Layout.fillWidth: true
            text: dialog.model.host
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.family: dialog.theme.fontFamily
            font.pixelSize: TypeScale.titleLarge
            color: dialog.theme.onSurface
            selectionColor: dialog.theme.primary
        }
        TextEdit {
            objectName: "serverAddress"
            Layout.fillWidth: true
            text: dialog.model.address
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.family: dialog.theme.fontFamily
            font.pixelSize: TypeScale.bodySmall
            color: dialog.theme.onSurfaceVariant
            selectionColor: dialog.theme.primary
        }
        Label {
            Layout.fillWidth: true
            text: dialog.model.labels.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: dialog.theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            spacing: 8

            AppButton {
                objectName: "distrustButton"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.answer(false)
            }
            AppButton {
                objectName: "trustButton"
                text: "Confiar y continuar"
                onClicked: dialog.model.answer(true)
            }
        }
    }
}
