import QtQuick
import QtQuick.Layouts
import Vantelia.Auth
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The PIN set-up screen: no app bar and no cancel button. Centred in a column at most 360
// wide: title, instructions, the "PIN" and "Repetir PIN" fields and the save button.
Item {
    id: page

    required property AppLockSetupScreen model
    readonly property var theme: AppAppearance.theme

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(360, page.width - 48)
        spacing: 0

        Text {
            objectName: "title"
            Layout.fillWidth: true
            text: page.model.labels.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: page.theme.fontFamily
            font.pixelSize: TypeScale.headlineSmall
            font.weight: Font.Bold
            color: page.theme.onSurface
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: page.model.labels.instructions
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: page.theme.fontFamily
            font.pixelSize: TypeScale.bodyMedium
            color: page.theme.onSurfaceVariant
        }
        PinField {
            id: pinField
            objectName: "pinField"
            Layout.fillWidth: true
            Layout.topMargin: 24
            label: page.model.labels.pinLabel
            maxLength: page.model.pinLength
        }
        PinField {
            id: repeatedPinField
            objectName: "repeatedPinField"
            Layout.fillWidth: true
            Layout.topMargin: 12
            label: page.model.labels.repeatedPinLabel
            maxLength: page.model.pinLength
            errorText: page.model.error
            onAccepted: page.model.submit(pinField.text, repeatedPinField.text)
        }
        AppButton {
            objectName: "saveButton"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.preferredHeight: 48
            text: page.model.labels.buttonLabel
            onClicked: page.model.submit(pinField.text, repeatedPinField.text)
        }
    }
}
