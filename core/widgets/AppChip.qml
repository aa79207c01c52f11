import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A chip: the fill colour, primary at 12% when selected, a border in the outline colour and
// an optional icon before its label.
T.AbstractButton {
    id: control
    // Pressable under a snack bar, which floats above it.
    SnackBarClearance.keepClear: true

    property bool selected
    property string iconName
    readonly property var theme: AppAppearance.theme

    implicitWidth: row.implicitWidth + 2 * 12
    implicitHeight: 32
    Accessible.role: Accessible.CheckBox
    Accessible.checked: selected
    Accessible.name: text

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            AppIcon {
                visible: control.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 18
                color: control.selected ? control.theme.primary : control.theme.chipLabelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: control.text
                textFormat: Text.PlainText
                font.family: control.theme.fontFamily
                font.pixelSize: TypeScale.labelLarge
                font.weight: control.theme.chipLabelWeight
                color: control.theme.chipLabelColor
            }
        }
    }
    background: Rectangle {
        radius: control.theme.chipRadius
        color: control.selected ? control.theme.chipSelectedColor : control.theme.chipColor
        border.width: 1
        border.color: control.theme.chipBorderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.theme.onSurface
            opacity: control.down ? 0.10 : control.hovered ? 0.05 : 0
        }
    }

    FocusRing {
        controlRadius: control.theme.chipRadius
    }
}
