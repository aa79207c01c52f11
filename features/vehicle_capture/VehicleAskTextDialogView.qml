import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// A question with one text: "Cancelar" or "Continuar".
AppDialogFrame {
    id: dialog

    required property VehicleAskTextDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            objectName: "askTitle"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        FormTextField {
            id: askField
            objectName: "askInput"
            Layout.fillWidth: true
            model: dialog.model.input
            // Focused at once, once the field's editor exists.
            onInputChanged: if (askField.input)
                askField.input.forceActiveFocus()
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "askCancel"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.cancel()
            }
            AppButton {
                objectName: "askContinue"
                text: "Continuar"
                onClicked: dialog.model.accept()
            }
        }
    }
}
