import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One summary figure of the portal home in a tappable card: the icon on a tile, the label,
// the figure and a chevron.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: root.enabled
    KeyFocus.onActivated: root.tapped()

    property string label
    /// The figure, already as text.
    property string value
    property string icon
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height
    opacity: enabled ? 1 : 0.5
    Layout.fillWidth: true

    ElevatedSurface {
        id: card
        objectName: "summaryCard"
        width: root.width
        height: Math.max(48, texts.implicitHeight) + 2 * 16
        radius: root.theme.cardRadius
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor
        Accessible.role: Accessible.Button
        Accessible.name: root.label + ": " + root.value
        Accessible.onPressAction: if (root.enabled) root.tapped()

        Rectangle {
            // The themes have no primary container colour: a light tint of primary stands in.
            id: tile
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 14
            color: OperationVisuals.tint(root.theme.primary, root.theme.dark ? 0.24 : 0.14, root.theme.surface)

            AppIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 24
                color: root.theme.primary
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 14
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Label {
                objectName: "summaryLabel"
                width: parent.width
                TextWrap.text: root.label
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
                Accessible.ignored: true
            }
            Label {
                objectName: "summaryValue"
                width: parent.width
                TextWrap.line: root.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.headlineMedium
                font.weight: Font.ExtraBold
                color: root.theme.primary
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
            objectName: "summaryTapArea"
            anchors.fill: parent
            enabled: root.enabled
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
