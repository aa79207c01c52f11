import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A small rounded label in its colour on a light tint of it.
Rectangle {
    id: root

    property string label
    property color tone
    readonly property var theme: AppAppearance.theme

    implicitWidth: text.implicitWidth + 2 * 10
    implicitHeight: 24
    radius: height / 2
    color: OperationVisuals.tint(tone, theme.dark ? 0.26 : 0.14, theme.surface)

    Label {
        id: text
        objectName: "pillLabel"
        anchors.centerIn: parent
        TextWrap.line: root.label
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.labelMedium
        font.weight: Font.DemiBold
        color: root.tone
    }
}
