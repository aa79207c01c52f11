// expect: textFormat `rich ? Text.RichText : Text.PlainText`
import QtQuick
import QtQuick.Controls

Label {
    required property string name
    property bool rich
    text: name
    textFormat: rich ? Text.RichText : Text.PlainText
}
