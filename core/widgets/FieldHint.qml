import QtQuick

// A text field's hint shown as typed, where its first line starts, while the field is empty.
// The toolkit's fields draw their own `placeholderText` as rich text: give them none and put
// this inside them instead.
Text {
    required property Item control

    x: control.leftPadding
    y: control.topPadding
    width: control.width - control.leftPadding - control.rightPadding
    visible: control.length === 0 && control.preeditText.length === 0
    textFormat: Text.PlainText
    wrapMode: control.wrapMode
    elide: Text.ElideRight
    font: control.font
    color: control.placeholderTextColor
}
