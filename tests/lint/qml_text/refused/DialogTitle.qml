// expect: Dialog draws its title `name` as rich text
import QtQuick
import QtQuick.Controls

Dialog {
    required property string name
    title: name
}
