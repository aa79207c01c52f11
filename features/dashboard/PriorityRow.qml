import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One entry of the attention queue.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    required property var entry
    property bool divider: false
    readonly property var theme: AppAppearance.theme
    readonly property color accent: entry.color

    signal tapped()

    implicitHeight: 62 + (divider ? 1 : 0)

    Item {
        id: body
        width: parent.width
        height: 62
        Accessible.role: Accessible.Button
        Accessible.name: root.entry.title + ". " + root.entry.subtitle
        Accessible.onPressAction: root.tapped()

        Rectangle {
            id: square
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: 38
            radius: 12
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.13)
            AppIcon {
                anchors.centerIn: parent
                name: root.entry.icon
                size: 20
                color: root.accent
            }
        }
        Column {
            x: square.x + square.width + 12
            anchors.verticalCenter: parent.verticalCenter
            width: chevron.x - x - 8
            spacing: 2
            Label {
                objectName: "priorityTitle"
                width: parent.width
                TextWrap.line: root.entry.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.bodyMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
                Accessible.ignored: true
            }
            Label {
                width: parent.width
                TextWrap.line: root.entry.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.bodySmall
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
            size: 22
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
        visible: root.divider
        x: 14
        y: body.height
        width: parent.width - 28
        height: 1
        color: root.theme.outlineVariant
    }
}
