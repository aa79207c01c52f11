import QtQuick
import QtQuick.Controls
import Vantelia.Core.Widgets

MenuItem {
    id: control

    contentItem: Text {
        TextWrap.line: control.text
        textFormat: Text.PlainText
    }
}
