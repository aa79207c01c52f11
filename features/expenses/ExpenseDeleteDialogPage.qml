import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Expenses

// "Eliminar gasto": the question and its two answers.
AppDialogFrame {
    id: dialog

    required property ExpenseDeleteDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 400

    ColumnLayout {
        width: parent.width
        spacing: 16

        Label {
            objectName: "deleteTitle"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Label {
            objectName: "deleteText"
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
                objectName: "deleteCancel"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.answer(false)
            }
            AppButton {
                objectName: "deleteConfirm"
                text: "Eliminar"
                onClicked: dialog.model.answer(true)
            }
        }
    }
}
