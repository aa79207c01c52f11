import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// One capture: vehicle and traffic light, plate and owner, the state tag and the salesperson.
Item {
    id: root

    property string title
    property string subtitle
    property string tag
    property string state
    property string light
    property string salesperson
    property bool tappable
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height

    ElevatedSurface {
        id: card
        width: root.width
        height: texts.implicitHeight + 2 * 14
        radius: 16
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        ColumnLayout {
            id: texts
            x: 14
            y: 14
            width: card.width - 28
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Label {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                Rectangle {
                    objectName: "cardLight"
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 4
                    width: 11
                    height: 11
                    radius: 5.5
                    color: VehicleCapturePalette.lightColor(root.light, root.theme.outline)
                }
            }
            Label {
                objectName: "cardSubtitle"
                Layout.fillWidth: true
                text: root.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.bodySmall
                color: root.theme.onSurfaceVariant
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                VehicleTag {
                    objectName: "cardTag"
                    Layout.maximumWidth: texts.width * 0.6
                    visible: root.tag.length > 0
                    text: root.tag
                    tint: VehicleCapturePalette.stateColor(root.state, root.theme.primary)
                }
                Item {
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "cardSalesperson"
                    Layout.maximumWidth: texts.width * 0.4
                    visible: root.salesperson.length > 0
                    text: root.salesperson
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: TypeScale.labelSmall
                    color: root.theme.onSurfaceVariant
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.tappable
            cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.tapped()
        }
    }
}
