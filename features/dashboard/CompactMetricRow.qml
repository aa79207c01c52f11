import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One figure of the compact rows: tinted icon, label over caption, value and an arrow.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    required property var metric
    readonly property var theme: AppAppearance.theme
    readonly property color accent: metric.color

    signal tapped()

    implicitHeight: 64 + (metric.divider ? 1 : 0)

    Item {
        id: body
        width: parent.width
        height: 64
        Accessible.role: Accessible.Button
        Accessible.name: root.metric.accessibleName
        Accessible.onPressAction: root.tapped()

        Rectangle {
            id: square
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 11
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.13)
            AppIcon {
                anchors.centerIn: parent
                name: root.metric.icon
                size: 20
                color: root.accent
            }
        }
        Column {
            x: square.x + square.width + 12
            anchors.verticalCenter: parent.verticalCenter
            width: value.x - x - 8
            spacing: 2
            Label {
                width: parent.width
                TextWrap.line: root.metric.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
                Accessible.ignored: true
            }
            Label {
                width: parent.width
                TextWrap.line: root.metric.caption
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.bodySmall
                color: root.theme.onSurfaceVariant
                Accessible.ignored: true
            }
        }
        Label {
            id: value
            anchors.right: arrow.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            TextWrap.line: root.metric.value
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleLarge
            font.weight: Font.ExtraBold
            color: root.accent
            Accessible.ignored: true
        }
        AppIcon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_forward_ios"
            size: 14
            color: root.theme.onSurfaceVariant
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.tapped()
        }
        FocusRing {
            shown: root.KeyFocus.visual
            inside: true
            controlRadius: parent.radius !== undefined ? parent.radius : 0
        }
    }
    Rectangle {
        visible: root.metric.divider
        x: 62
        y: body.height
        width: parent.width - 62 - 14
        height: 1
        color: root.theme.outlineVariant
    }
}
