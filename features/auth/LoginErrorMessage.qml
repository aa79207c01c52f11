import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The sign-in screen's error box: one text on a rounded panel in the theme's error colours.
Rectangle {
    id: box

    property string text
    readonly property var theme: AppAppearance.theme

    implicitHeight: label.implicitHeight + 28
    radius: 14
    color: theme.error

    Text {
        id: label
        objectName: "errorMessageText"
        x: 14
        y: 14
        width: box.width - 28
        TextWrap.text: box.text
        textFormat: Text.PlainText
        font.family: box.theme.fontFamily
        font.pixelSize: TypeScale.bodyMedium
        color: box.theme.onError
    }
}
