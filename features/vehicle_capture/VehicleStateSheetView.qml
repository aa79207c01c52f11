import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// The allowed states of a capture, a radio mark filled on its state; a tap closes the sheet
// with that state.
Flickable {
    id: root

    required property VehicleStateSheet model
    readonly property var theme: AppAppearance.theme

    implicitHeight: column.implicitHeight + 16
    contentHeight: column.implicitHeight + 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        width: root.width

        Repeater {
            model: root.model.choices
            delegate: ItemDelegate {
                required property var modelData
                objectName: "state_" + modelData.value
                width: column.width
                leftPadding: 20
                rightPadding: 20
                onClicked: root.model.choose(modelData.value)

                contentItem: RowLayout {
                    spacing: 16

                    AppIcon {
                        name: modelData.current ? "radio_button_checked" : "radio_button_unchecked"
                        size: 22
                        color: modelData.current ? root.theme.primary : root.theme.onSurfaceVariant
                    }
                    Label {
                        Layout.fillWidth: true
                        TextWrap.text: modelData.label
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyLarge
                        color: root.theme.onSurface
                    }
                }
            }
        }
    }
}
