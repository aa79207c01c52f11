import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// "Descartar cambio local": the question and its two answers.
AppDialogFrame {
    id: dialog

    required property MutationOutboxDiscardDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 400

    ColumnLayout {
        width: parent.width
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: dialog.model.labels.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: dialog.model.labels.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.bodyMedium
            color: dialog.theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "cancelButton"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.answer(false)
            }
            AppButton {
                objectName: "discardButton"
                text: "Descartar"
                onClicked: dialog.model.answer(true)
            }
        }
    }
}
