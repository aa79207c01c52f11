import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One card of the kanban: the title, the pending pill, the first two labels and the
// assignees. A card that can be dragged moves `dragTarget` (the board's image of it) when the
// press moves sideways first, or after a hold; from then on the press is kept from the lists,
// so the column and the board stay still. A press that moves up or down first is the column's:
// it scrolls it or, pulled down at the top, reloads it.
Item {
    id: root

    // What the card draws, one value each: a list's delegate gets them as its roles and keeps
    // them while the list takes it away; the board's image gets them copied.
    property string title
    property bool pending: false
    property string statusLabel
    property color statusColor: "black"
    property var firstLabels: []
    property string assigneesText
    property bool draggable: false
    property bool dimmed: false
    property bool interactive: true
    property Item dragTarget: null
    readonly property var theme: AppAppearance.theme

    signal tapped()
    signal dragStarted(Item card, real pressX, real pressY)
    signal dragActive()
    signal dragEnded()

    implicitHeight: card.height
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)
    opacity: dimmed ? 0.35 : 1
    // The keys reach and open it as a tap does; in its column Tab goes from card to card.
    KeyFocus.activates: interactive
    KeyFocus.onActivated: root.tapped()

    // Drawn once into a texture and moved as one picture while the column scrolls; the picture
    // reaches past the card by its shadow. Not while faded or for the board's image of the
    // card, so the fade falls on each part as before.
    Item {
        x: -8
        y: -8
        width: root.width + 16
        height: card.height + 16
        layer.enabled: root.interactive && !root.dimmed

        ElevatedSurface {
            id: card
            x: 8
            y: 8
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

                Text {
                    objectName: "kanbanTitle"
                    width: parent.width
                    TextWrap.text: root.title
                    textFormat: Text.PlainText
                    font.family: root.theme.fontFamily
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                Flow {
                    width: parent.width
                    spacing: 6
                    visible: root.pending || root.firstLabels.length > 0

                    TaskPill {
                        objectName: "pendingPill"
                        visible: root.pending
                        label: root.statusLabel
                        tone: root.statusColor
                    }
                    Repeater {
                        model: root.firstLabels
                        TaskPill {
                            required property var modelData
                            label: modelData.name
                            tone: modelData.color
                        }
                    }
                }
                Text {
                    visible: root.assigneesText.length > 0
                    width: parent.width
                    TextWrap.line: root.assigneesText
                    textFormat: Text.PlainText
                    font.family: root.theme.fontFamily
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: TypeScale.bodyMedium
                    color: root.theme.onSurfaceVariant
                }
            }
            MouseArea {
                id: handle
                objectName: "kanbanCardHandle"
                /// The press travelled: its release is no tap, whether or not the card moved.
                property bool moved: false
                property point pressedAt
                /// The press was held still long enough: it moves the card whichever way it goes.
                property bool holding: false
                anchors.fill: parent
                enabled: root.interactive
                cursorShape: root.draggable ? Qt.OpenHandCursor : Qt.PointingHandCursor
                // Sideways the card takes the press at its own threshold, below the lists'; up
                // or down the column's list takes it, unless the press was held first.
                pressAndHoldInterval: 500
                drag.target: root.draggable ? root.dragTarget : null
                drag.axis: holding || drag.active ? Drag.XAndYAxis : Drag.XAxis
                drag.threshold: 6
                onPressed: (mouse) => {
                    moved = false
                    holding = false
                    pressedAt = Qt.point(mouse.x, mouse.y)
                    if (root.draggable)
                        root.dragStarted(root, mouse.x, mouse.y)
                }
                onPositionChanged: (mouse) => {
                    if (!moved && Math.max(Math.abs(mouse.x - pressedAt.x), Math.abs(mouse.y - pressedAt.y)) > drag.threshold)
                        moved = true
                }
                onPressAndHold: if (root.draggable) holding = true
                drag.onActiveChanged: {
                    if (drag.active) {
                        moved = true
                        root.dragActive()
                    }
                }
                onReleased: handle.finish()
                onCanceled: handle.finish()
                onClicked: if (!moved) root.tapped()

                function finish() {
                    holding = false
                    if (root.draggable)
                        root.dragEnded()
                }
            }
            FocusRing {
                shown: root.KeyFocus.visual
                inside: true
                controlRadius: parent.radius
            }
        }
    }
}
