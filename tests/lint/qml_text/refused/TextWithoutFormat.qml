// expect: Label without textFormat
import QtQuick
import QtQuick.Controls

Label {
    required property string name
    text: name
}
