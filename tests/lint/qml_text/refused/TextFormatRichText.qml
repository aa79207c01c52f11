// expect: textFormat `Text.RichText`
import QtQuick
import QtQuick.Controls

// Rich text outside ActionableText.
Label {
    required property string name
    text: name
    textFormat: Text.RichText
}
