import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A segmented choice of one option among a few: equal segments in a pill-shaped outline, the
// selected one tinted with a check before its label.
Item {
    id: root

    /// `ChoiceOption`s (or objects with value, label and icon).
    property var options: []
    property string selectedValue
    readonly property var theme: AppAppearance.theme

    signal activated(string value)

    width: parent ? parent.width : implicitWidth
    implicitWidth: Math.max(1, segments.count) * 110
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: root.theme.outline
        z: 1
    }

    Row {
        anchors.fill: parent

        Repeater {
            id: segments
            model: root.options

            T.AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === root.selectedValue
                readonly property bool first: index === 0
                readonly property bool last: index === segments.count - 1
                objectName: "segment_" + modelData.value
                width: root.width / Math.max(1, segments.count)
                height: root.height
                text: modelData.label
                Accessible.role: Accessible.RadioButton
                Accessible.checked: selected
                Accessible.name: text
                onClicked: root.activated(modelData.value)

                FocusRing {
                    controlRadius: segment.height / 2
                    inside: true
                }

                background: Item {
                    // One tint, rounded only at the outline's ends: the clip cuts off the rounding
                    // of an inner side, so no part of the tint is drawn twice.
                    Item {
                        visible: segment.selected
                        anchors.fill: parent
                        clip: segment.first !== segment.last

                        Rectangle {
                            x: segment.last && !segment.first ? -height : 0
                            width: parent.width + (segment.first === segment.last ? 0 : height)
                            height: parent.height
                            radius: segment.first || segment.last ? height / 2 : 0
                            color: root.theme.chipSelectedColor
                        }
                    }
                    Rectangle { // the divider at the segment's right
                        visible: !segment.last
                        x: parent.width - 1
                        width: 1
                        height: parent.height
                        color: root.theme.outline
                    }
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6

                        AppIcon {
                            visible: segment.selected || (segment.modelData.icon || "").length > 0
                            anchors.verticalCenter: parent.verticalCenter
                            name: segment.selected ? "check" : (segment.modelData.icon || "")
                            size: 18
                            color: root.theme.onSurface
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            TextWrap.line: segment.text
                            textFormat: Text.PlainText
                            font.family: root.theme.fontFamily
                            font.pixelSize: TypeScale.labelLarge
                            font.weight: Font.DemiBold
                            color: root.theme.onSurface
                        }
                    }
                }
            }
        }
    }
}
