import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One row of the portal's lists of shared pages, budgets and contracts: an icon, the title, the
// lines under it (cut with an ellipsis past `subtitleLines`) and a chevron; a tap opens it.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string icon
    property string title
    property string subtitle
    property int titleLines: 1
    property int subtitleLines: 2
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: surface.height
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    ElevatedSurface {
        id: surface
        width: root.width
        height: Math.max(40, texts.implicitHeight) + 2 * 16
        radius: root.theme.cardRadius
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.onPressAction: root.tapped()

        AppIcon {
            id: leading
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 28
            color: root.theme.primary
        }
        Column {
            id: texts
            anchors.left: leading.right
            anchors.leftMargin: 14
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Label {
                objectName: "cardTitle"
                width: parent.width
                TextWrap.text: root.title
                textFormat: Text.PlainText
                maximumLineCount: root.titleLines
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
                Accessible.ignored: true
            }
            Label {
                objectName: "cardSubtitle"
                width: parent.width
                visible: text.length > 0
                TextWrap.text: root.subtitle
                textFormat: Text.PlainText
                maximumLineCount: root.subtitleLines
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
                Accessible.ignored: true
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
            objectName: "cardTapArea"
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
