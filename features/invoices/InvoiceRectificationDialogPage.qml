import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Invoices

// "Crear rectificativa": the warning, then "Cancelar" or "Crear borrador".
AppDialogFrame {
    id: dialog

    required property InvoiceRectificationDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 16

        Label {
            objectName: "rectificationTitle"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Label {
            objectName: "rectificationMessage"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.message
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyMedium
            color: dialog.theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "rectificationCancel"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.cancel()
            }
            AppButton {
                objectName: "rectificationConfirm"
                text: "Crear borrador"
                onClicked: dialog.model.confirm()
            }
        }
    }
}
