import QtQuick
import QtQuick.Controls

MenuItem {
    id: control

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
    }
}
