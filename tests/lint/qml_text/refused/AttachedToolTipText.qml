// expect: the attached ToolTip draws its text as rich text
import QtQuick
import QtQuick.Controls

Item {
    required property string name
    ToolTip.visible: true
    ToolTip.text: name
}
