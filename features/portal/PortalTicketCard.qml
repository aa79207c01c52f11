import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One of the client's tickets: a ticket icon on a tile, the title (two lines at most) and its
// status and priority; a tap opens its conversation.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string summary
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    ElevatedSurface {
        id: card
        width: root.width
        height: Math.max(48, texts.implicitHeight) + 2 * 16
        radius: root.theme.cardRadius
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.onPressAction: root.tapped()

        Rectangle {
            id: tile
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 14
            color: OperationVisuals.tint(root.theme.primary, root.theme.dark ? 0.24 : 0.14, root.theme.surface)

            AppIcon {
                anchors.centerIn: parent
                name: "confirmation_number"
                size: 24
                color: root.theme.primary
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 14
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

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
                Accessible.ignored: true
            }
            Label {
                objectName: "ticketSummary"
                width: parent.width
                TextWrap.text: root.summary
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
                Accessible.ignored: true
            }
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
