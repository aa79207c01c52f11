import QtQuick
import QtQuick.Controls.Material

// The desktop's ways to scroll a board sideways (a row of columns, each a list of its own):
// Shift+wheel and a sideways wheel or touchpad swipe, and a scroll bar that shows where the view
// is, shown only while part of the board lies out of sight, along the board's bottom edge in the
// room the board leaves free of its columns (`reserve`). Laid over the board as its sibling, so it takes those wheels before the columns' lists,
// which would scroll up and down with them or not at all; every other wheel goes on to them.
Item {
    id: root

    /// The board.
    required property Flickable flickable
    /// Pixels per notch of a wheel.
    property real step: 120
    readonly property ScrollBar bar: bar
    /// Whether part of the board lies out of sight sideways.
    readonly property bool scrolls: flickable.contentWidth + flickable.leftMargin + flickable.rightMargin
                                    > flickable.width + 0.5
    /// The height the bar takes along the board's bottom edge; the board's columns end above it.
    readonly property real reserve: scrolls ? bar.height : 0

    function scrollBy(pixels) {
        const board = root.flickable
        const first = board.originX - board.leftMargin
        const last = Math.max(first, board.originX + board.contentWidth + board.rightMargin - board.width)
        board.contentX = Math.max(first, Math.min(last, board.contentX - pixels))
    }
    function pixelsOf(event, vertical) {
        if (event.hasPixelDelta)
            return vertical ? event.pixelDelta.y : event.pixelDelta.x
        return (vertical ? event.angleDelta.y : event.angleDelta.x) / 120 * root.step
    }

    anchors.fill: flickable
    visible: flickable.visible

    WheelHandler {
        target: null
        orientation: Qt.Horizontal
        onWheel: (event) => root.scrollBy(root.pixelsOf(event, false))
    }
    WheelHandler {
        target: null
        orientation: Qt.Vertical
        acceptedModifiers: Qt.ShiftModifier
        onWheel: (event) => root.scrollBy(root.pixelsOf(event, true))
    }

    // On the board itself, where the board lays it along its bottom edge.
    ScrollBar {
        id: bar
        objectName: "sidewaysScrollBar"
        parent: root.flickable
        policy: root.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        orientation: Qt.Horizontal
    }

    Component.onCompleted: root.flickable.ScrollBar.horizontal = bar
}
