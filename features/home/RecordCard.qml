import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One element of a section list: the section's icon in a tinted tile, the title in bold and,
// when there is one, the subtitle.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string icon
    property string title
    property string subtitle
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
            x: 14
            y: 14
            width: 44
            height: 44
            radius: 14
            color: OperationVisuals.tint(root.theme.primary, root.theme.dark ? 0.26 : 0.14, root.theme.surface)

            AppIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 22
                color: root.theme.primary
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: tile.verticalCenter
            spacing: 4

            Label {
                objectName: "recordTitle"
                width: parent.width
                TextWrap.line: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "recordSubtitle"
                visible: root.subtitle.length > 0
                width: parent.width
                TextWrap.line: root.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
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
