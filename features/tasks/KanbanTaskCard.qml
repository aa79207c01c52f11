import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One card of the kanban: the title, the pending pill, the first two labels and the
// assignees. A card that can be dragged moves `dragTarget` (the board's image of it) with a
// held press; the press is kept from the lists, so the column and the board stay still.
Item {
    id: root

    required property var row
    // What the card draws: a delegate's row turns null while the list takes it away.
    readonly property var shown: row || ({ title: "", pending: false, statusLabel: "", statusColor: "black",
                                           firstLabels: [], assigneesText: "", draggable: false })
    property bool dimmed: false
    property bool interactive: true
    property Item dragTarget: null
    readonly property var theme: AppAppearance.theme

    signal tapped()
    signal dragStarted(Item card, real pressX, real pressY)
    signal dragActive()
    signal dragEnded()

    implicitHeight: card.height
    opacity: dimmed ? 0.35 : 1

    ElevatedSurface {
        id: card
        width: root.width
        height: column.implicitHeight + 2 * 12
        radius: 16
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        Column {
            id: column
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            Label {
                objectName: "kanbanTitle"
                width: parent.width
                text: root.shown.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Flow {
                width: parent.width
                spacing: 6
                visible: root.shown.pending || root.shown.firstLabels.length > 0

                TaskPill {
                    objectName: "pendingPill"
                    visible: root.shown.pending
                    label: root.shown.statusLabel
                    tone: root.shown.statusColor
                }
                Repeater {
                    model: root.shown.firstLabels
                    TaskPill {
                        required property var modelData
                        label: modelData.name
                        tone: modelData.color
                    }
                }
            }
            Label {
                visible: root.shown.assigneesText.length > 0
                width: parent.width
                text: root.shown.assigneesText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        MouseArea {
            id: handle
            objectName: "kanbanCardHandle"
            property bool moved: false
            anchors.fill: parent
            enabled: root.interactive
            cursorShape: root.shown.draggable ? Qt.OpenHandCursor : Qt.PointingHandCursor
            preventStealing: root.shown.draggable
            drag.target: root.shown.draggable ? root.dragTarget : null
            drag.threshold: 6
            onPressed: (mouse) => {
                moved = false
                if (root.shown.draggable)
                    root.dragStarted(root, mouse.x, mouse.y)
            }
            drag.onActiveChanged: {
                if (drag.active) {
                    moved = true
                    root.dragActive()
                }
            }
            onReleased: if (root.shown.draggable) root.dragEnded()
            onCanceled: if (root.shown.draggable) root.dragEnded()
            onClicked: if (!moved) root.tapped()
        }
    }
}
