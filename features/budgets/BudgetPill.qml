import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A small rounded label: bold text in its colour on the colour at 12 %, an optional icon first;
// a text too long for `maxWidth` ends in an ellipsis.
Rectangle {
    id: root

    property string label
    property color tone
    property string icon
    property real maxWidth: 100000

    implicitWidth: row.implicitWidth + 2 * 10
    implicitHeight: 26
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        AppIcon {
            id: glyph
            visible: root.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 13
            color: root.tone
        }
        Label {
            objectName: "pillLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.maxWidth - 2 * 10 - (glyph.visible ? glyph.width + row.spacing : 0))
            TextWrap.line: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: TypeScale.labelMedium
            font.weight: Font.Bold
            color: root.tone
        }
    }
}
