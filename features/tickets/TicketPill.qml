import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A small rounded label in its colour on a light tint of it, with an optional icon.
Rectangle {
    id: root

    property string label
    property color tone
    property string icon
    readonly property var theme: AppAppearance.theme

    implicitWidth: row.implicitWidth + 2 * 10
    implicitHeight: 26
    radius: height / 2
    color: OperationVisuals.tint(tone, theme.dark ? 0.26 : 0.14, theme.surface)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        AppIcon {
            visible: root.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 14
            color: root.tone
        }
        Label {
            objectName: "pillLabel"
            anchors.verticalCenter: parent.verticalCenter
            TextWrap.line: root.label
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.labelMedium
            font.weight: Font.DemiBold
            color: root.tone
        }
    }
}
