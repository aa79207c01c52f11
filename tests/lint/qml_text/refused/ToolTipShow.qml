// expect: the attached ToolTip draws its text as rich text
import QtQuick
import QtQuick.Controls

Item {
    required property string name

    TapHandler {
        onTapped: parent.ToolTip.show(parent.name)
    }
}
