// expect: textFormat `Text.AutoText`
import QtQuick
import QtQuick.Controls

Label {
    required property string name
    text: name
    textFormat: Text.AutoText
}
