import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One listed response: the form icon, the title, the e-mail and date under it, and a chevron.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string subtitle
    property color iconColor
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height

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
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 14
            color: OperationVisuals.tint(root.iconColor, root.theme.dark ? 0.24 : 0.14, root.theme.surface)

            AppIcon {
                anchors.centerIn: parent
                name: "assignment"
                size: 22
                color: root.iconColor
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Label {
                objectName: "submissionTitle"
                width: parent.width
                TextWrap.line: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "submissionSubtitle"
                visible: text.length > 0
                width: parent.width
                TextWrap.line: root.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodySmall
                color: root.theme.onSurfaceVariant
            }
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 24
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
            objectName: "submissionTapArea"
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
