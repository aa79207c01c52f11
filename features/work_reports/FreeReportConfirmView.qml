import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.WorkReports

// "Enviar parte libre": "Cancelar" or "Enviar".
AppDialogFrame {
    id: dialog

    required property FreeReportConfirmDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            Layout.fillWidth: true
            TextWrap.text: dialog.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            TextWrap.text: dialog.model.text
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyMedium
            color: dialog.theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            AppButton {
                objectName: "confirmCancel"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.answer(false)
            }
            AppButton {
                objectName: "confirmSend"
                text: "Enviar"
                onClicked: dialog.model.answer(true)
            }
        }
    }
}
