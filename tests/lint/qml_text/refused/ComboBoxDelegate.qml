// expect: ComboBox draws its entries as rich text
import QtQuick
import QtQuick.Controls

ComboBox {
    required property var names
    model: names
}
