import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A tappable figure card: icon, value, label, optional caption and a share bar (or a plain
// strip without a share). Exactly `cardWidth` wide; without one it fills its cell.
Item {
    id: root

    /// The card's width; unbounded (the default) fills the cell or layout slot it stands in.
    property real cardWidth: Infinity
    /// The least height of the card: a grid cell's height, so that a row of cards fills its cells.
    property real cellHeight: 0
    property string label
    /// The figure, already formatted.
    property string value
    property string caption
    property string icon
    property color color: theme.primary
    /// A share from 0 to 1 shown as a bar; undefined for none.
    property var progress
    readonly property var theme: AppAppearance.theme
    readonly property bool bounded: isFinite(cardWidth)
    readonly property string shownCaption: OperationVisuals.trimmed(caption)
    readonly property color muted: theme.onSurfaceVariant

    signal tapped()

    width: bounded ? cardWidth : (parent ? parent.width : implicitWidth)
    implicitWidth: bounded ? cardWidth : 180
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
            id: card
            objectName: "kpiCard"
            width: entry.width
            height: Math.max(root.cellHeight, content.implicitHeight + 14 + 12 + 5 + 12)
            radius: 22
            color: OperationVisuals.tint(root.color, root.theme.dark ? 0.13 : 0.07, root.theme.surface)
            elevation: root.theme.dark ? 1 : 2
            shadowColor: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.12)
            Accessible.role: Accessible.Button
            Accessible.name: OperationVisuals.kpiAccessibleLabel(root.label, root.value, root.caption)
            Accessible.onPressAction: root.tapped()

            Column {
                id: content
                x: 14
                y: 14
                width: parent.width - 2 * 14

                Item {
                    width: parent.width
                    height: 34

                    Rectangle {
                        width: 34
                        height: 34
                        radius: 13
                        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.16)

                        AppIcon {
                            anchors.centerIn: parent
                            name: root.icon
                            size: 21
                            color: root.color
                        }
                    }
                    AppIcon {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow_forward"
                        size: 17
                        color: root.muted
                    }
                }
                Item { width: 1; height: 11 }
                Label {
                    objectName: "kpiValue"
                    width: parent.width
                    TextWrap.line: root.value
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: TypeScale.headlineMedium
                    font.weight: 800
                    font.letterSpacing: -0.7
                    color: root.color
                    Accessible.ignored: true
                }
                Item { width: 1; height: 4 }
                Label {
                    objectName: "kpiLabel"
                    width: parent.width
                    TextWrap.text: root.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    lineHeight: 1.2
                    font.pixelSize: TypeScale.labelMedium
                    font.weight: 700
                    font.letterSpacing: 0.15
                    color: root.muted
                    Accessible.ignored: true
                }
                Item { width: 1; height: 6; visible: root.shownCaption.length > 0 }
                Label {
                    objectName: "kpiCaption"
                    visible: root.shownCaption.length > 0
                    width: parent.width
                    TextWrap.text: root.shownCaption
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    lineHeight: 1.25
                    font.pixelSize: TypeScale.bodySmall
                    color: root.muted
                    Accessible.ignored: true
                }
            }

            Rectangle {
                objectName: "kpiStrip"
                x: 14
                y: parent.height - 12 - height
                width: parent.width - 2 * 14
                height: 5
                radius: height / 2
                color: Qt.rgba(root.color.r, root.color.g, root.color.b,
                               OperationVisuals.hasProgress(root.progress) ? 0.10 : 0.13)

                Rectangle {
                    objectName: "kpiProgress"
                    visible: OperationVisuals.hasProgress(root.progress)
                    width: parent.width * OperationVisuals.progressValue(root.progress)
                    height: parent.height
                    radius: height / 2
                    color: root.color
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: root.color
                opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
            }
            MouseArea {
                id: tap
                objectName: "kpiTapArea"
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
