import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The portal home's error view: a cloud-off icon, the failure's text and "Reintentar".
Column {
    id: root

    property string message
    readonly property var theme: AppAppearance.theme

    signal retry()

    spacing: 12

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "cloud_off"
        size: 48
        color: root.theme.error
    }
    Label {
        objectName: "loadErrorMessage"
        width: parent.width
        TextWrap.text: root.message
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TypeScale.bodyMedium
        color: root.theme.onSurface
    }
    AppButton {
        objectName: "loadErrorRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Reintentar"
        onClicked: root.retry()
    }
}
