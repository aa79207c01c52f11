import QtQuick
import Vantelia.Core.Widgets

// The dimmed backdrop of a modal surface. While active it takes every tap, wheel turn and hover
// over what lies under it, so that only the surface on top is worked; a tap is `tapped`. What
// it covers needs no room from a snack bar.
Rectangle {
    id: scrim

    property bool active: true
    signal tapped()

    SnackBarClearance.covers: active
    color: "black"
    opacity: 0.32

    MouseArea {
        anchors.fill: parent
        enabled: scrim.active
        hoverEnabled: scrim.active
        onClicked: scrim.tapped()
        onWheel: (wheel) => { wheel.accepted = true }
    }
}
