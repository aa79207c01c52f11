// expect: Text takes `TextWrap.line` and sets its own text
import QtQuick
import Vantelia.Core.Widgets

Text {
    required property string name
    TextWrap.line: name
    text: "Sin nombre"
    textFormat: Text.PlainText
}
