import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One amount of the finance pulse: icon, label, amount and a bar against the largest amount.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    required property var line
    readonly property var theme: AppAppearance.theme
    readonly property color accent: line.color

    signal tapped()

    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: line.accessibleName
    Accessible.onPressAction: root.tapped()

    Column {
        id: column
        width: parent.width
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(icon.height, label.implicitHeight, money.implicitHeight)
            AppIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                name: root.line.icon
                size: 19
                color: root.accent
            }
            Label {
                id: label
                x: icon.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: money.x - x - 8
                TextWrap.line: root.line.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
                Accessible.ignored: true
            }
            Label {
                id: money
                objectName: "financeMoney"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: root.line.money
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                font.weight: Font.ExtraBold
                color: root.theme.onSurface
                Accessible.ignored: true
            }
        }
        Rectangle {
            width: parent.width
            height: 8
            radius: 4
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.10)
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, root.line.share))
                height: parent.height
                radius: 4
                color: root.accent
            }
        }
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
