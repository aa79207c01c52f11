// expect: Tumbler draws its entries as rich text
import QtQuick
import QtQuick.Controls

Tumbler {
    required property var names
    model: names
}
