import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One task of the list: the bar in the card's colour, the completion button, the title, the
// pills and the assignees, and a chevron.
Item {
    id: root

    required property var row
    property color green
    property color blue
    readonly property var theme: AppAppearance.theme

    signal tapped()
    signal completeRequested()

    implicitHeight: card.height
    // The keys reach and open it as a tap does; in its list Tab goes from card to card.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    // Drawn once into a texture and moved as one picture while the list scrolls: a card is
    // some twenty items, each a draw of its own every frame otherwise. The picture reaches past
    // the card by its shadow.
    Item {
        x: -8
        y: -8
        width: root.width + 16
        height: card.height + 16
        layer.enabled: true

        ElevatedSurface {
            id: card
            x: 8
            y: 8
            width: root.width
            height: Math.max(96, body.implicitHeight + 24)
            radius: 18
            color: root.theme.cardColor
            elevation: root.theme.cardElevation
            shadowColor: root.theme.cardShadowColor

            MouseArea {
                id: tap
                objectName: "taskTapArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.tapped()
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: root.theme.primary
                opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
            }
            Rectangle {
                objectName: "taskBar"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 4
                height: Math.min(96, parent.height - 16)
                radius: 2
                color: root.row.barColor
            }
            CompletionButton {
                id: completion
                objectName: "completionButton"
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                done: root.row.done
                completing: root.row.completing
                active: root.row.completable
                green: root.green
                blue: root.blue
                onClicked: root.completeRequested()
            }
            Column {
                id: body
                anchors.left: completion.right
                anchors.leftMargin: 10
                anchors.right: chevron.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Text {
                    objectName: "taskTitle"
                    width: parent.width
                    TextWrap.text: root.row.title
                    textFormat: Text.PlainText
                    font.family: root.theme.fontFamily
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    font.strikeout: root.row.done
                    color: root.row.done ? root.theme.onSurfaceVariant : root.theme.onSurface
                }
                Flow {
                    width: parent.width
                    spacing: 6

                    TaskPill {
                        objectName: "statusPill"
                        label: root.row.statusLabel
                        tone: root.row.statusColor
                    }
                    TaskPill {
                        objectName: "priorityPill"
                        label: root.row.priorityLabel
                        tone: root.row.priorityColor
                        icon: "flag"
                    }
                    TaskPill {
                        objectName: "duePill"
                        visible: root.row.hasDue
                        label: root.row.dueLabel
                        tone: root.row.dueColor
                        icon: "calendar_today"
                    }
                    Repeater {
                        model: root.row.labels
                        TaskPill {
                            required property var modelData
                            objectName: "labelPill"
                            label: modelData.name
                            tone: modelData.color
                        }
                    }
                }
                // The names after their icon, in one text with room left for it.
                Text {
                    objectName: "assignees"
                    visible: text.length > 0
                    width: parent.width
                    height: Math.max(16, implicitHeight)
                    leftPadding: 22
                    TextWrap.line: root.row.assigneesText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: root.theme.fontFamily
                    font.pixelSize: TypeScale.bodyMedium
                    color: root.theme.onSurfaceVariant

                    AppIcon {
                        name: "group"
                        size: 16
                        color: root.blue
                    }
                }
            }
            AppIcon {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                color: root.theme.onSurfaceVariant
            }
            FocusRing {
                shown: root.KeyFocus.visual
                inside: true
                controlRadius: parent.radius
            }
        }
    }
}
