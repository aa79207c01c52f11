import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// A pill-shaped label: the text in the colour, bold, on the same colour faintly tinted.
Rectangle {
    id: root

    property string text
    property color tint

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: VehicleCapturePalette.faded(root.tint, VehicleCapturePalette.tagOpacity)

    Label {
        id: label
        objectName: "tagText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 20)
        TextWrap.line: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        font.weight: 700
        color: root.tint
    }
}
