import QtQuick
import QtQuick.Controls.Material

// The desktop's ways to scroll a board sideways (a row of columns, each a list of its own):
// Shift+wheel and a sideways wheel or touchpad swipe, and a scroll bar that shows where the view
// is, shown only while part of the board lies out of sight, along the board's bottom edge in the
// room the board leaves free of its columns (`reserve`). Laid over the board as its sibling, so it takes those wheels before the columns' lists,
// which would scroll up and down with them or not at all; every other wheel goes on to them.
// A board made anew opens where the last one was left (`keptX`, `kept`).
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
    /// Where the board stood sideways when it was last left, held by what outlives the board
    /// (its page), for a board made anew, as a reload that shows its spinner in the board's
    /// place does: it opens there, as far as its columns reach. None when not a number.
    property real keptX: NaN
    /// Until the kept place is reached or the user moves the board, the board's own settling
    /// (columns laid out, its width given) is not where the user left it.
    property bool restoring: false

    /// The board moved sideways to `contentX`: what `keptX` of the next board is to be.
    signal kept(real contentX)

    function scrollBy(pixels) {
        root.restoring = false
        const board = root.flickable
        board.contentX = Math.max(root.firstX(), Math.min(root.lastX(), board.contentX - pixels))
    }
    function firstX() {
        return root.flickable.originX - root.flickable.leftMargin
    }
    function lastX() {
        const board = root.flickable
        return Math.max(root.firstX(), board.originX + board.contentWidth + board.rightMargin - board.width)
    }
    function restore() {
        const board = root.flickable
        if (!root.restoring || board.width <= 0 || board.contentWidth <= 0)
            return
        const last = root.lastX()
        board.contentX = Math.max(root.firstX(), Math.min(last, root.keptX))
        root.restoring = root.keptX > last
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

    Connections {
        target: root.flickable
        function onContentWidthChanged() { root.restore() }
        function onWidthChanged() { root.restore() }
        function onContentXChanged() {
            if (root.flickable.moving || bar.pressed)
                root.restoring = false
            if (!root.restoring)
                root.kept(root.flickable.contentX)
        }
    }

    Component.onCompleted: {
        root.flickable.ScrollBar.horizontal = bar
        root.restoring = !isNaN(root.keptX)
        root.restore()
    }
}
