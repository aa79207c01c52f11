// expect: Text takes `TextWrap.line` and wraps with `Text.WrapAnywhere`
import QtQuick
import Vantelia.Core.Widgets

Text {
    required property string name
    TextWrap.line: name
    textFormat: Text.PlainText
    wrapMode: Text.WrapAnywhere
}
