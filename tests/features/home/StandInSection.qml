import QtQuick

// A section screen as a feature registers it: its page gets the screen's model, and its
// content is longer than the window, as a list is.
Flickable {
    objectName: "standInSection"
    required property QtObject model

    contentHeight: 4000
    boundsBehavior: Flickable.StopAtBounds

    Text {
        objectName: "standInText"
        x: (parent.width - width) / 2
        y: 200
        text: parent.parent.model ? parent.parent.model.objectName : ""
        textFormat: Text.PlainText
    }
}
