import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The round completion button of a task card: a spinner while completing, a green check once
// done, an empty blue circle otherwise. Inert unless `active`.
T.AbstractButton {
    id: control

    property bool done
    property bool completing
    property bool active
    property color green
    property color blue

    implicitWidth: 48
    implicitHeight: 48
    enabled: active
    Accessible.role: Accessible.Button
    Accessible.name: completing ? "Completando tarea" : done ? "Tarea completada" : "Completar tarea"

    background: Rectangle {
        radius: width / 2
        color: control.done ? Qt.rgba(control.green.r, control.green.g, control.green.b, 0.2)
                            : Qt.rgba(control.blue.r, control.blue.g, control.blue.b, 0.12)
    }
    contentItem: Item {
        ProgressSpinner {
            anchors.centerIn: parent
            visible: control.completing
            width: 20
            height: 20
            strokeWidth: 2
            color: control.blue
        }
        AppIcon {
            anchors.centerIn: parent
            visible: !control.completing
            name: control.done ? "check" : "radio_button_unchecked"
            size: 24
            color: control.done ? control.green : control.blue
        }
    }
}
