import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The heading card of a record: its icon in the accent colour beside the heading in large bold type.
Rectangle {
    id: root

    property string icon
    property string heading
    property color accent
    readonly property var theme: AppAppearance.theme

    implicitHeight: Math.max(44, headingLabel.implicitHeight) + 2 * 18
    radius: 20
    color: theme.cardColor
    border.width: 1
    border.color: theme.outlineVariant

    Rectangle {
        id: tile
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 14
        color: OperationVisuals.tint(root.accent, root.theme.dark ? 0.24 : 0.14, root.theme.surface)

        AppIcon {
            objectName: "headerIcon"
            anchors.centerIn: parent
            name: root.icon
            size: 24
            color: root.accent
        }
    }
    Label {
        id: headingLabel
        objectName: "headerHeading"
        anchors.left: tile.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        TextWrap.text: root.heading
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.titleLarge
        font.weight: Font.Bold
        color: root.theme.onSurface
    }
}
