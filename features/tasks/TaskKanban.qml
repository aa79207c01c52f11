import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tasks

// The kanban board: one column per flow step, side by side in a horizontal row. A card moves
// when its drag starts sideways or after a hold; a drag that starts up or down pulls its column,
// which reloads the section when pulled down, as the gaps between the cards do. While a card is
// held the board scrolls by itself near an edge, and a column is tinted while it would take the
// drop. The section decides what a column accepts. Shift+wheel and a sideways wheel scroll the
// board, and its scroll bar shows where the view is.
// The column under the held card is found by hand rather than by drop areas, so it stays
// right while the board scrolls under a card that does not move. The drag names the task and
// the column by their ids, as text: a QML number rounds ids past 2^53, and a reload may move the
// columns and the cards while the card is held.
Item {
    id: board

    required property TasksTab section
    /// Where the board stood sideways when last left, kept by the page across the boards that
    /// a reload makes anew (SidewaysScroll.keptX); `kept` says where it stands now.
    property alias keptX: sideways.keptX
    signal kept(real contentX)
    /// A card is picked up; `dragTaskId` is its task's id.
    property bool picked: false
    property string dragTaskId
    /// The press has moved past the drag threshold.
    property bool held: false
    /// Where in the image the card was picked up.
    property point hotSpot: Qt.point(0, 0)
    /// The step id of the column under the held card, or empty.
    property string hoverStep
    readonly property bool dragging: picked && held
    readonly property real edge: 48
    readonly property var theme: AppAppearance.theme

    objectName: "tasksKanban"

    // Called by a card when its press starts a drag: the image appears where the card is.
    function beginDrag(card, taskId, pressX, pressY) {
        const at = card.mapToItem(board, 0, 0)
        ghost.title = card.title
        ghost.pending = card.pending
        ghost.statusLabel = card.statusLabel
        ghost.statusColor = card.statusColor
        ghost.firstLabels = card.firstLabels
        ghost.assigneesText = card.assigneesText
        ghost.x = at.x
        ghost.y = at.y
        board.hotSpot = Qt.point(Math.min(pressX, ghost.width - 1), pressY)
        board.dragTaskId = taskId
        board.picked = true
    }
    function startHolding() {
        board.held = true
        board.updateHover()
    }
    function updateHover() {
        if (!board.dragging) {
            board.hoverStep = ""
            return
        }
        const at = ghost.mapToItem(columnRow, board.hotSpot.x, board.hotSpot.y)
        const under = columnRow.childAt(at.x, at.y)
        board.hoverStep = under && under.stepId !== undefined ? under.stepId : ""
    }
    function endDrag() {
        const step = board.hoverStep
        if (board.dragging && step.length > 0 && board.section.accepts(step, board.dragTaskId))
            board.section.dropOn(step, board.dragTaskId)
        board.held = false
        board.hoverStep = ""
        board.picked = false
    }

    // A Flickable over a row rather than a list: every column stays alive while the board
    // scrolls, so the card being dragged out of a column that leaves the view keeps its press.
    Flickable {
        id: columns
        objectName: "kanbanBoard"
        anchors.fill: parent
        flickableDirection: Flickable.HorizontalFlick
        contentWidth: columnRow.width
        contentHeight: height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Row {
            id: columnRow
            height: columns.height
            spacing: 12

            Repeater {
                model: board.section.columns

                Item {
                    id: column
                    required property int index
                    required property string stepId
                    required property string name
                    required property int count
                    required property var cards
                    readonly property bool accepting: board.hoverStep === stepId
                                                      && board.section.accepts(stepId, board.dragTaskId)
                    objectName: "kanbanColumn"
                    width: 290
                    height: columns.height - sideways.reserve
                    // A column out of sight is not drawn, but every column stays while a card
                    // is held, so the one it came from keeps its press.
                    visible: board.picked
                             || (x + width > columns.contentX && x < columns.contentX + columns.width)

                    Item {
                        id: header
                        width: parent.width
                        height: 40

                        Label {
                            objectName: "columnName"
                            anchors.left: parent.left
                            anchors.leftMargin: 4
                            anchors.right: countPill.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            TextWrap.line: column.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.Bold
                            color: board.theme.onSurface
                        }
                        TaskPill {
                            id: countPill
                            objectName: "columnCount"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            label: String(column.count)
                            tone: board.section.labels.blue
                        }
                    }
                    Item {
                        objectName: "columnBody"
                        anchors.top: header.bottom
                        anchors.bottom: parent.bottom
                        width: parent.width

                        Rectangle {
                            objectName: "columnTint"
                            anchors.fill: parent
                            radius: 16
                            color: column.accepting ? Qt.rgba(board.section.labels.blue.r, board.section.labels.blue.g,
                                                              board.section.labels.blue.b, 0.10)
                                                    : "transparent"
                        }
                        // Pulled down, every column reloads the section, as the list does.
                        PullToRefreshList {
                            objectName: "columnCards"
                            anchors.fill: parent
                            anchors.margins: 4
                            spacing: 8
                            bottomMargin: 96
                            refresher: board.section.refresher
                            model: column.cards
                            reuseItems: true
                            delegate: KanbanTaskCard {
                                objectName: "kanbanCard"
                                width: ListView.view.width
                                required title
                                required pending
                                required statusLabel
                                required statusColor
                                required firstLabels
                                required assigneesText
                                required draggable
                                required property int visibleIndex
                                required property string taskId
                                dimmed: board.dragging && board.dragTaskId === taskId
                                dragTarget: ghost
                                onTapped: board.section.openAt(visibleIndex)
                                onDragStarted: (card, pressX, pressY) => board.beginDrag(card, taskId, pressX, pressY)
                                onDragActive: board.startHolding()
                                onDragEnded: board.endDrag()
                            }
                        }
                    }
                }
            }
        }
    }

    SidewaysScroll {
        id: sideways
        flickable: columns
        onKept: (contentX) => board.kept(contentX)
    }

    // Scrolls the board while the card is held near its left or right edge, so a column out
    // of sight can take the drop.
    Timer {
        interval: 16
        repeat: true
        running: board.dragging
        onTriggered: {
            const pointer = ghost.x + board.hotSpot.x
            let step = 0
            if (pointer < board.edge)
                step = -12
            else if (pointer > board.width - board.edge)
                step = 12
            if (step === 0)
                return
            const limit = Math.max(0, columns.contentWidth - columns.width)
            const next = Math.max(0, Math.min(limit, columns.contentX + step))
            if (next === columns.contentX)
                return
            columns.contentX = next
            board.updateHover()
        }
    }

    KanbanTaskCard {
        id: ghost
        objectName: "kanbanGhost"
        width: 250
        opacity: 0.86
        visible: board.dragging
        interactive: false
        z: 10
        onXChanged: board.updateHover()
        onYChanged: board.updateHover()
    }
}
