import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A small rounded label: bold text in its colour on the colour at 12 %.
Rectangle {
    id: root

    property string label
    property color tone

    implicitWidth: caption.implicitWidth + 2 * 12
    implicitHeight: 28
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)

    Label {
        id: caption
        anchors.centerIn: parent
        TextWrap.line: root.label
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.labelMedium
        font.weight: Font.Bold
        color: root.tone
    }
}
