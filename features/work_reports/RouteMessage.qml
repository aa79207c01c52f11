import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A centred message of the route screens: a route icon, the text and an outlined action.
Column {
    id: root

    property string message
    property string actionLabel
    readonly property var theme: AppAppearance.theme

    signal action()

    spacing: 14

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "route"
        size: 44
        color: root.theme.onSurfaceVariant
    }
    Label {
        objectName: "routeMessageText"
        width: root.width
        TextWrap.text: root.message
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TypeScale.bodyMedium
        color: root.theme.onSurface
    }
    AppButton {
        objectName: "routeMessageAction"
        anchors.horizontalCenter: parent.horizontalCenter
        filled: false
        outlined: true
        text: root.actionLabel
        onClicked: root.action()
    }
}
