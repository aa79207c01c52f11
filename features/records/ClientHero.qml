import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The head of a client's or a prospect's profile: a round avatar, the name, the type and the
// stage badge.
Rectangle {
    id: root

    property string heading
    property string type
    property string stage
    property color stageColor
    readonly property var theme: AppAppearance.theme
    readonly property color avatarColor: "#72B7D3"

    implicitHeight: Math.max(56, texts.implicitHeight) + 2 * 18
    radius: 20
    color: theme.cardColor
    border.width: 1
    border.color: theme.outlineVariant

    Rectangle {
        id: avatar
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 56
        height: 56
        radius: 28
        color: OperationVisuals.tint(root.avatarColor, root.theme.dark ? 0.24 : 0.16, root.theme.surface)

        AppIcon {
            anchors.centerIn: parent
            name: "groups"
            size: 28
            color: root.avatarColor
        }
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Label {
            objectName: "heroHeading"
            width: parent.width
            TextWrap.text: root.heading
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleLarge
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        Label {
            objectName: "heroType"
            visible: root.type.length > 0
            width: parent.width
            TextWrap.line: root.type
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
        Rectangle {
            objectName: "stageBadge"
            visible: root.stage.length > 0
            width: badgeLabel.implicitWidth + 2 * 12
            height: badgeLabel.implicitHeight + 2 * 4
            radius: height / 2
            color: Qt.rgba(root.stageColor.r, root.stageColor.g, root.stageColor.b, 0.13)

            Label {
                id: badgeLabel
                anchors.centerIn: parent
                TextWrap.line: root.stage
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.labelLarge
                font.weight: Font.Bold
                color: root.stageColor
            }
        }
    }
}
