// expect: Label lays out all of `name`, however long
import QtQuick
import QtQuick.Controls

// Elided to one line, but laid out whole first.
Label {
    required property string name
    width: 200
    text: name
    textFormat: Text.PlainText
    elide: Text.ElideRight
}
