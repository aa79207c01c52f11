import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A tappable shortcut card: a tinted icon square, the title on one line, the subtitle on at
// most two and a forward arrow. Exactly `cardWidth` wide; without one it fills its cell.
Item {
    id: root

    property real cardWidth: Infinity
    property string title
    property string subtitle
    property string icon
    property color color: theme.primary
    readonly property var theme: AppAppearance.theme
    readonly property bool bounded: isFinite(cardWidth)
    readonly property color muted: theme.onSurfaceVariant

    signal tapped()

    width: bounded ? cardWidth : (parent ? parent.width : implicitWidth)
    implicitWidth: bounded ? cardWidth : 240
    implicitHeight: entry.implicitHeight
    Layout.fillWidth: !bounded
    Layout.preferredWidth: bounded ? cardWidth : -1
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    OperationAnimatedEntry {
        id: entry
        width: parent.width

        ElevatedSurface {
            objectName: "actionCard"
            width: entry.width
            height: Math.max(36, texts.implicitHeight) + 2 * 14
            radius: 22
            color: OperationVisuals.tint(root.color, root.theme.dark ? 0.11 : 0.06, root.theme.surface)
            elevation: root.theme.dark ? 0 : 2
            shadowColor: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.10)
            Accessible.role: Accessible.Button
            Accessible.name: OperationVisuals.actionAccessibleLabel(root.title, root.subtitle)
            Accessible.onPressAction: root.tapped()

            Rectangle {
                id: iconSquare
                x: 14
                y: 14
                width: 36
                height: 36
                radius: 12
                color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.15)

                AppIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 20
                    color: root.color
                }
            }
            Column {
                id: texts
                x: iconSquare.x + iconSquare.width + 10
                y: 14
                width: parent.width - x - 4 - 16 - 14
                spacing: 4

                Label {
                    objectName: "actionTitle"
                    width: parent.width
                    TextWrap.line: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: TypeScale.labelLarge
                    font.weight: 800
                    color: root.theme.onSurface
                    Accessible.ignored: true
                }
                Label {
                    objectName: "actionSubtitle"
                    width: parent.width
                    TextWrap.text: root.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    font.pixelSize: TypeScale.bodySmall
                    color: root.muted
                    Accessible.ignored: true
                }
            }
            AppIcon {
                x: parent.width - 14 - width
                y: 14
                name: "arrow_forward"
                size: 16
                color: root.muted
            }

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: root.color
                opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
            }
            MouseArea {
                id: tap
                objectName: "actionTapArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.tapped()
            }
            FocusRing {
                shown: root.KeyFocus.visual
                inside: true
                controlRadius: parent.radius
            }
        }
    }
}
