import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A capsule in its colour at 12 % on the surface, with an optional 13-pixel icon and the text
// in bold in its colour. Placed by hand rather than in a row: lists draw thousands of these.
Rectangle {
    id: root

    property string label
    property color tone
    property string icon
    readonly property bool hasIcon: icon.length > 0

    implicitWidth: text.implicitWidth + (hasIcon ? 13 + 4 : 0) + 2 * 9
    implicitHeight: 24
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)

    AppIcon {
        visible: root.hasIcon
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        name: root.icon
        size: 13
        color: root.tone
    }
    Text {
        id: text
        objectName: "pillLabel"
        x: root.hasIcon ? 9 + 13 + 4 : 9
        anchors.verticalCenter: parent.verticalCenter
        TextWrap.line: root.label
        textFormat: Text.PlainText
        font.family: AppAppearance.theme.fontFamily
        font.pixelSize: TypeScale.labelMedium
        font.weight: Font.Bold
        color: root.tone
    }
}
