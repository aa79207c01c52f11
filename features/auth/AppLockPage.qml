import QtQuick
import QtQuick.Layouts
import Vantelia.Auth
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The unlock screen: no app bar and no way out but a correct PIN. Centred in a column at
// most 360 wide: lock icon, title, instructions, the PIN field and the unlock button.
Item {
    id: page

    required property AppLockScreen model
    readonly property var theme: AppAppearance.theme

    Component.onCompleted: pinField.input.forceActiveFocus()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(360, page.width - 48)
        spacing: 0

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock_outline"
            size: 48
            color: page.theme.primary
        }
        Text {
            objectName: "title"
            Layout.fillWidth: true
            Layout.topMargin: 16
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
            label: page.model.labels.fieldLabel
            maxLength: page.model.pinLength
            showsCounter: true
            errorText: page.model.error
            onAccepted: page.model.submit(pinField.text)
        }
        AppButton {
            objectName: "unlockButton"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.preferredHeight: 48
            text: page.model.buttonLabel
            enabled: !page.model.busy
            onClicked: page.model.submit(pinField.text)
        }
    }
}
