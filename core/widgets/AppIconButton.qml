import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A round icon button at least 48 by 48. Its text is its spoken name and its tooltip, shown
// while the pointer rests on it and after a long press (which then does not click). A press,
// or anything laid over the button, takes the tooltip away until the pointer comes back.
T.AbstractButton {
    id: control
    // Pressable under a snack bar, which floats above it.
    SnackBarClearance.keepClear: true

    property string iconName
    property real iconSize: 24
    property color color: AppAppearance.theme.onSurfaceVariant
    readonly property bool toolTipShown: text.length > 0 && !tip.covered
                                         && (tip.held || (hovered && !tip.pressedHere))

    implicitWidth: AppAppearance.theme.iconButtonMinSize
    implicitHeight: AppAppearance.theme.iconButtonMinSize
    opacity: enabled ? 1 : 0.38
    Accessible.name: text

    onPressed: tip.pressedHere = true
    onPressAndHold: {
        tip.held = true
        linger.stop()
    }
    onReleased: if (tip.held) linger.restart()
    onCanceled: if (tip.held) linger.restart()
    onHoveredChanged: {
        if (!hovered) {
            tip.pressedHere = false
            tip.covered = tip.held && tip.covered
        }
    }

    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.color
    }
    background: Rectangle {
        radius: width / 2
        color: control.color
        opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
    }

    FocusRing {
        controlRadius: control.width / 2
    }

    QtObject {
        id: tip
        property bool pressedHere: false
        property bool held: false
        property bool covered: false
    }
    // A long press shows the tooltip a little longer than the finger rests.
    Timer {
        id: linger
        interval: 1500
        onTriggered: {
            tip.held = false
            tip.covered = control.hovered && tip.covered
        }
    }
    // The toolkit keeps a button hovered under a drawer or a sheet that takes presses only.
    // Once covered, the tooltip stays away until the pointer leaves the button.
    Timer {
        interval: 200
        repeat: true
        triggeredOnStart: true
        running: control.text.length > 0 && (control.hovered || tip.held) && !tip.covered
        onTriggered: tip.covered = PointerCover.covered(control)
    }
    // Made only while shown: a list of rows holds many of these buttons.
    Loader {
        active: control.toolTipShown
        sourceComponent: Item {
            ToolTip {
                id: toolTip
                objectName: "iconButtonToolTip"
                parent: control
                visible: true
                delay: tip.held ? 0 : 500
                text: control.text
                contentItem: Text {
                    objectName: "toolTipText"
                    TextWrap.text: toolTip.text
                    textFormat: Text.PlainText
                    font: toolTip.font
                    color: AppAppearance.theme.onToolTip
                }
                background: Rectangle {
                    objectName: "toolTipBackground"
                    implicitHeight: 24
                    radius: 4
                    color: AppAppearance.theme.toolTipColor
                }
            }
        }
    }
}
