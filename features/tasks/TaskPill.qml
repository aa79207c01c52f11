import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A capsule in its colour at 12 % on the surface, with an optional 13-pixel icon and the text
// in bold in its colour.
Rectangle {
    id: root

    property string label
    property color tone
    property string icon

    implicitWidth: row.implicitWidth + 2 * 9
    implicitHeight: 24
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        AppIcon {
            visible: root.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 13
            color: root.tone
        }
        Label {
            objectName: "pillLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.labelMedium
            font.weight: Font.Bold
            color: root.tone
        }
    }
}
