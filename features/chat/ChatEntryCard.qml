import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One channel or topic: its icon in blue, the title, the subtitle and, at the end, a chevron
// or the unread count in a small blue circle. The whole card is tappable.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string icon
    property string title
    property string subtitle
    property string countText
    property bool showsCount
    property color accent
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

        AppIcon {
            id: iconItem
            objectName: "entryIcon"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 26
            color: root.accent
        }
        Column {
            id: texts
            anchors.left: iconItem.right
            anchors.leftMargin: 14
            anchors.right: trailing.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Label {
                objectName: "entryTitle"
                width: parent.width
                TextWrap.line: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "entrySubtitle"
                width: parent.width
                TextWrap.line: root.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(24, badge.width)
            height: 24

            AppIcon {
                objectName: "entryChevron"
                anchors.centerIn: parent
                visible: !root.showsCount
                name: "chevron_right"
                size: 24
                color: root.theme.onSurfaceVariant
            }
            Rectangle {
                id: badge
                objectName: "entryCount"
                anchors.centerIn: parent
                visible: root.showsCount
                width: Math.max(24, countLabel.implicitWidth + 12)
                height: 24
                radius: 12
                color: root.accent

                Label {
                    id: countLabel
                    objectName: "entryCountText"
                    anchors.centerIn: parent
                    TextWrap.line: root.countText
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.labelMedium
                    font.weight: Font.Bold
                    color: "white"
                }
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
            objectName: "entryTapArea"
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
