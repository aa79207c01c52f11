// expect: IconLabel draws `control.text` as rich text
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

Button {
    id: control
    required property string name
    text: name
    contentItem: IconLabel {
        text: control.text
        color: "black"
    }
}
