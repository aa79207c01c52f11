import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A note's category (or its waiting state) in a small bold blue label on a light blue tint,
// whatever the note's own colour.
Rectangle {
    id: root

    property string label
    readonly property color tone: "#72B7D3"

    implicitWidth: text.implicitWidth + 2 * 10
    implicitHeight: 24
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)

    Label {
        id: text
        objectName: "pillLabel"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 2 * 10)
        TextWrap.line: root.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: TypeScale.labelSmall
        font.weight: Font.Bold
        color: root.tone
    }
}
