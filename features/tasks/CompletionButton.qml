import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The round completion button of a task card: a spinner while completing, a green check once
// done, an empty blue circle otherwise. Inert unless `active`. A circle with a tap area rather
// than a control, and the spinner made only while it turns: every card of a list has one.
Rectangle {
    id: control

    property bool done
    property bool completing
    property bool active
    property color green
    property color blue

    signal clicked()

    implicitWidth: 48
    implicitHeight: 48
    width: implicitWidth
    height: implicitHeight
    radius: width / 2
    enabled: active
    color: done ? Qt.rgba(green.r, green.g, green.b, 0.2) : Qt.rgba(blue.r, blue.g, blue.b, 0.12)
    Accessible.role: Accessible.Button
    Accessible.name: completing ? "Completando tarea" : done ? "Tarea completada" : "Completar tarea"
    Accessible.onPressAction: if (enabled) control.clicked()

    MouseArea {
        anchors.fill: parent
        onClicked: control.clicked()
    }
    Loader {
        anchors.centerIn: parent
        active: control.completing
        sourceComponent: ProgressSpinner {
            width: 20
            height: 20
            strokeWidth: 2
            color: control.blue
        }
    }
    AppIcon {
        anchors.centerIn: parent
        visible: !control.completing
        name: control.done ? "check" : "radio_button_unchecked"
        size: 24
        color: control.done ? control.green : control.blue
    }
}
