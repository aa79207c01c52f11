import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The chat's empty notice: a large icon with its text below, somewhat below the top.
Column {
    id: root

    property string icon
    property string text
    readonly property var theme: AppAppearance.theme

    topPadding: 56
    bottomPadding: 24
    spacing: 12

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: root.icon
        size: 56
        color: root.theme.onSurfaceVariant
    }
    Label {
        objectName: "emptyChatText"
        width: root.width
        TextWrap.text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TypeScale.bodyLarge
        color: root.theme.onSurfaceVariant
    }
}
