import QtQuick
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A full-width save button 52 high. While its change runs it is disabled and shows a small
// spinner and the screen's busy label; otherwise a press gives a light tap and then `pressed`.
Item {
    id: root

    property bool busy
    property string label
    property string busyLabel
    property string icon: "save"

    signal pressed()

    width: parent ? parent.width : implicitWidth
    implicitWidth: button.implicitWidth
    implicitHeight: 52
    Layout.fillWidth: true

    AppButton {
        id: button
        objectName: "submitButton"
        anchors.fill: parent
        enabled: !root.busy
        spinning: root.busy
        iconName: root.icon
        text: root.busy ? root.busyLabel : root.label
        onClicked: root.press()
    }

    function press() {
        if (root.busy)
            return
        PlatformFeedback.lightTap()
        root.pressed()
    }
}
