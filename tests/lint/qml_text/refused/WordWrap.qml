// expect: Label wraps `name` with `Text.Wrap`
import QtQuick
import QtQuick.Controls

Label {
    required property string name
    text: name
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
}
