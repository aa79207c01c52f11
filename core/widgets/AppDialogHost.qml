import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// Draws the dialog host's layers over everything: a scrim that dismisses the top dialog when
// tapped (a dialog that is not dismissible stays) and each dialog's content centred on it.
// While a dialog is shown the keys and the wheel go to the top one only; when the last one
// closes the keys go back to where they were (the sheet under it).
FocusScope {
    id: root

    required property DialogHost host

    anchors.fill: parent
    visible: host.depth > 0

    ModalFocus {
        surface: root
        shown: root.host.depth > 0
        layers: root.host
    }

    Repeater {
        model: root.host

        delegate: FocusScope {
            id: layer
            required property url source
            required property QtObject contentModel
            required property int index
            readonly property bool topmost: index === root.host.depth - 1

            anchors.fill: parent
            focus: topmost
            Keys.onEscapePressed: root.host.dismiss()

            ModalScrim {
                anchors.fill: parent
                onTapped: if (layer.topmost) root.host.dismiss()
            }

            Loader {
                id: loader
                objectName: "dialogContent"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                height: Math.min(implicitHeight, parent.height - 48)
                focus: true

                MouseArea {
                    anchors.fill: parent
                    z: -1 // taps on the dialog itself never reach the scrim
                }
            }

            Component.onCompleted: loader.setSource(source, { "model": contentModel })
        }
    }
}
