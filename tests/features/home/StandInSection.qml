import QtQuick

// A section screen as a feature registers it: its page gets the screen's model.
Item {
    objectName: "standInSection"
    required property QtObject model

    Text {
        objectName: "standInText"
        anchors.centerIn: parent
        text: parent.model ? parent.model.objectName : ""
    }
}
