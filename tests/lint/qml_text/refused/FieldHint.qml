// expect: TextField draws its hint `name` as rich text
import QtQuick
import QtQuick.Controls

TextField {
    required property string name
    placeholderText: name
}
