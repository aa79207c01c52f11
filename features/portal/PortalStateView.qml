import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The centred state view of the portal's lists and conversations: an icon, a sentence and one
// filled button ("Reintentar" or "Actualizar").
Column {
    id: root

    property string icon
    property color iconColor: theme.onSurfaceVariant
    property string message
    property string buttonLabel
    property string buttonIcon
    readonly property var theme: AppAppearance.theme

    signal triggered()

    spacing: 12

    AppIcon {
        objectName: "stateIcon"
        anchors.horizontalCenter: parent.horizontalCenter
        name: root.icon
        size: 48
        color: root.iconColor
    }
    Label {
        objectName: "stateMessage"
        width: parent.width
        TextWrap.text: root.message
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TypeScale.bodyMedium
        color: root.theme.onSurface
    }
    AppButton {
        objectName: "stateButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.buttonLabel
        iconName: root.buttonIcon
        onClicked: root.triggered()
    }
}
