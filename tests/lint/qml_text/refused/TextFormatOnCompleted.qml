// expect: textFormat set by `textFormat = Text.RichText`
import QtQuick
import QtQuick.Controls

Label {
    id: label
    required property string name
    text: name
    textFormat: Text.PlainText
    Component.onCompleted: label.textFormat = Text.RichText
}
