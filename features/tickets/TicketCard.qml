import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One ticket: its icon in the status colour, the title, the status, priority and client pills
// and the ticket's number.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string number
    property string statusLabel
    property color statusColor
    property bool showsStatus
    property string priorityLabel
    property color priorityColor
    property bool showsPriority
    property string clientName
    property color clientColor
    property bool showsClient
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    ElevatedSurface {
        id: card
        width: root.width
        height: Math.max(44, texts.implicitHeight) + 2 * 14
        radius: 18
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        Rectangle {
            id: tile
            objectName: "ticketIconTile"
            x: 14
            y: 14
            width: 44
            height: 44
            radius: 14
            color: OperationVisuals.tint(root.statusColor, root.theme.dark ? 0.26 : 0.16, root.theme.surface)

            AppIcon {
                anchors.centerIn: parent
                name: "confirmation_number"
                size: 22
                color: root.statusColor
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: numberLabel.left
            anchors.rightMargin: 8
            y: 14
            spacing: 8

            Label {
                objectName: "ticketTitle"
                width: parent.width
                TextWrap.text: root.title
                textFormat: Text.PlainText
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Flow {
                width: parent.width
                spacing: 6

                TicketPill {
                    objectName: "statusPill"
                    visible: root.showsStatus
                    label: root.statusLabel
                    tone: root.statusColor
                }
                TicketPill {
                    objectName: "priorityPill"
                    visible: root.showsPriority
                    label: root.priorityLabel
                    tone: root.priorityColor
                }
                TicketPill {
                    objectName: "clientPill"
                    visible: root.showsClient
                    label: root.clientName
                    tone: root.clientColor
                    icon: "person"
                }
            }
        }
        Label {
            id: numberLabel
            objectName: "ticketNumber"
            anchors.right: parent.right
            anchors.rightMargin: 14
            y: 16
            TextWrap.line: root.number
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.labelLarge
            font.weight: Font.DemiBold
            color: root.theme.onSurfaceVariant
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.theme.primary
            opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
        }
        MouseArea {
            id: tap
            objectName: "ticketTapArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tapped()
        }
        FocusRing {
            shown: root.KeyFocus.visual
            inside: true
            controlRadius: parent.radius !== undefined ? parent.radius : 0
        }
    }
}
