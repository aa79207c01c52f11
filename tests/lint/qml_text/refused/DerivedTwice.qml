// expect: BareMenuItemAgain draws `name` as rich text
import QtQuick

Item {
    required property string name

    BareMenuItemAgain {
        text: name
    }
}
