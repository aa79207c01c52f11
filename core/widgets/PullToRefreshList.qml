import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A list that refreshes when pulled down past `pullDistance` and let go. The indicator stays
// while the refresher's reload runs; `emptyState` shows in place of the rows when there are none.
ListView {
    id: list

    property PullToRefresh refresher
    property Component emptyState
    property real pullDistance: 64
    readonly property bool refreshing: refresher !== null && refresher.refreshing
    readonly property real pulled: Math.max(0, -verticalOvershoot)
    property bool armed: false

    // No current row: the list gives its current row the keyboard whenever the rows change,
    // which took it from a search field in the header at the first letter typed.
    currentIndex: -1
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    header: count === 0 ? emptyState : null

    onVerticalOvershootChanged: {
        if (dragging && pulled >= pullDistance)
            armed = true
    }
    onDraggingChanged: {
        if (dragging || !armed)
            return
        armed = false
        if (refresher !== null)
            refresher.pull()
    }

    Rectangle {
        id: indicator
        objectName: "refreshIndicator"
        parent: list
        z: 2
        anchors.horizontalCenter: parent.horizontalCenter
        width: 40
        height: 40
        radius: 20
        y: list.refreshing ? 16 : Math.min(16, list.pulled - height)
        visible: list.refreshing || list.pulled > 0
        color: AppAppearance.theme.surface
        border.color: AppAppearance.theme.outline
        border.width: 1

        ProgressSpinner {
            anchors.centerIn: parent
            width: 24
            height: 24
            strokeWidth: 2.5
            running: list.refreshing
            rotation: list.refreshing ? 0 : 360 * Math.min(1, list.pulled / list.pullDistance)
        }
    }
}
