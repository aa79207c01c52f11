// expect: textFormat `Text.StyledText`
import QtQuick

Text {
    required property string name
    text: name
    textFormat: Text.StyledText
}
