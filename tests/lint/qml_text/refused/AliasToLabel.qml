// expect: the alias `caption` hands `button.text` of Button
import QtQuick
import QtQuick.Controls

// Its users set `caption` to what they like.
Item {
    property alias caption: button.text

    Button {
        id: button
    }
}
