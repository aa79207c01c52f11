// expect: Button draws `page.labels.title` as rich text
import QtQuick
import QtQuick.Controls

// A screen whose labels change is no source of fixed texts.
Item {
    id: page
    required property ProbeChangingScreen model
    readonly property var labels: model.labels

    Button {
        text: page.labels.title
    }
}
