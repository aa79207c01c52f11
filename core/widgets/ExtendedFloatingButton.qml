import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The extended floating action button: an icon and a label on a raised rounded surface,
// placed by the screen (as a rule at its lower right).
T.AbstractButton {
    id: control

    property string iconName
    readonly property var theme: AppAppearance.theme

    implicitWidth: row.implicitWidth + 2 * 20
    implicitHeight: 56
    SnackBarClearance.keepClear: true
    opacity: enabled ? 1 : 0.38
    Accessible.name: text

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 22
                color: control.theme.onFloatingButton
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: control.text
                textFormat: Text.PlainText
                font.family: control.theme.fontFamily
                font.pixelSize: TypeScale.labelLarge
                font.weight: control.theme.buttonLabelWeight
                color: control.theme.onFloatingButton
            }
        }
    }
    background: ElevatedSurface {
        radius: 16
        color: control.theme.floatingButtonColor
        elevation: 3
        shadowColor: control.theme.cardShadowColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.theme.onFloatingButton
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
    }

    FocusRing {
        controlRadius: 16
    }
}
