// expect: Button draws `name` as rich text
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

// An IconLabel is no plain-text contentItem, even when it draws a fixed text.
Button {
    required property string name
    text: name
    contentItem: IconLabel { text: "Abrir" }
}
