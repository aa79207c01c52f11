import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One chat topic shared with the client: a forum icon, the title in bold and up to two lines of
// its last message, with a chevron; the whole card taps.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string preview
    readonly property var theme: AppAppearance.theme

    signal tapped()

    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    height: surface.height

    ElevatedSurface {
        id: surface
        width: parent.width
        height: Math.max(40, texts.implicitHeight) + 2 * 16
        radius: root.theme.cardRadius
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        AppIcon {
            id: icon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "forum"
            size: 28
            color: root.theme.primary
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 14
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Label {
                objectName: "topicTitle"
                width: parent.width
                TextWrap.line: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "topicPreview"
                width: parent.width
                visible: text.length > 0
                TextWrap.text: root.preview
                textFormat: Text.PlainText
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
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
            objectName: "topicTapArea"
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
