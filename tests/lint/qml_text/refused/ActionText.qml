// expect: the control that shows an action draws its text
import QtQuick
import QtQuick.Controls

Menu {
    required property string name

    Action {
        text: name
    }
}
