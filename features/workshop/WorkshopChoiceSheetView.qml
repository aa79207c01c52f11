import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Workshop

// The status of an order (radio marks) or the supply state of a part (a check mark at the
// right); a tap closes the sheet with the entry. It may list nothing.
Flickable {
    id: root

    required property WorkshopChoiceSheet model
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
                objectName: "choice_" + modelData.value
                width: column.width
                leftPadding: 20
                rightPadding: 20
                onClicked: root.model.choose(modelData.value)

                contentItem: RowLayout {
                    spacing: 16

                    AppIcon {
                        visible: !root.model.checkMarks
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
                    AppIcon {
                        visible: root.model.checkMarks && modelData.current
                        name: "check"
                        size: 22
                        color: root.theme.primary
                    }
                }
            }
        }
    }
}
