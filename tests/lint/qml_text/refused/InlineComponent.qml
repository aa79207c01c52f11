// expect: Entry draws `menu.name` as rich text
import QtQuick
import QtQuick.Controls

Menu {
    id: menu
    required property string name

    component Entry: MenuItem {}

    Entry {
        text: menu.name
    }
}
