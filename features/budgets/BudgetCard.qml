import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One budget: its icon in the status colour, the title, the status, contact and validity pills
// and the total at the right.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string pillLabel
    property color pillColor
    property color statusColor
    property string contactName
    property color contactColor
    property string validUntil
    property color dateColor
    property string total
    property color totalColor
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height

    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    ElevatedSurface {
        id: card
        width: root.width
        height: Math.max(42, texts.implicitHeight) + 2 * 14
        radius: 18
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        Rectangle {
            id: tile
            objectName: "budgetIconTile"
            x: 14
            y: 14
            width: 42
            height: 42
            radius: 12
            color: Qt.rgba(root.statusColor.r, root.statusColor.g, root.statusColor.b, 0.13)

            AppIcon {
                anchors.centerIn: parent
                name: "request_quote"
                size: 22
                color: root.statusColor
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: totalLabel.left
            anchors.rightMargin: 10
            y: 14
            spacing: 8

            Label {
                objectName: "budgetTitle"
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
                id: pills
                width: parent.width
                spacing: 6

                BudgetPill {
                    objectName: "statusPill"
                    maxWidth: parent.width
                    label: root.pillLabel
                    tone: root.pillColor
                }
                BudgetPill {
                    objectName: "contactPill"
                    maxWidth: parent.width
                    visible: root.contactName.length > 0
                    label: root.contactName
                    tone: root.contactColor
                    icon: "person"
                }
                BudgetPill {
                    objectName: "datePill"
                    maxWidth: parent.width
                    visible: root.validUntil.length > 0
                    label: root.validUntil
                    tone: root.dateColor
                    icon: "event"
                }
            }
        }
        Label {
            id: totalLabel
            objectName: "budgetTotal"
            anchors.right: parent.right
            anchors.rightMargin: 14
            y: 16
            TextWrap.line: root.total
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleMedium
            font.weight: Font.Bold
            color: root.totalColor
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.theme.primary
            opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
        }
        MouseArea {
            id: tap
            objectName: "budgetTapArea"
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
