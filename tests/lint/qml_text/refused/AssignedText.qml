// expect: MenuItem gets its text by `entry.text = name`
import QtQuick
import QtQuick.Controls

Menu {
    required property string name

    MenuItem {
        id: entry
    }
    Component.onCompleted: entry.text = name
}
