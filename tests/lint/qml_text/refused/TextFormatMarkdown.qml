// expect: textFormat `TextEdit.MarkdownText`
import QtQuick

TextEdit {
    required property string name
    text: name
    textFormat: TextEdit.MarkdownText
}
