import QtQuick
import QtQuick.Templates as T

// Makes a menu or a drop-down's list modal without dimming what lies under it: while it is open
// it takes the wheel, the hover and every press outside it, and a press outside only closes
// it. Left as the toolkit makes them, the three reach what lies under the list: the wheel
// scrolls the form behind it (and the list with its field), a press outside also presses the
// row under the pointer. Once it is going away (an entry chosen, a press outside) the page
// takes the pointer again. Declared as a property of the popup's owner.
QtObject {
    id: modality

    required property T.Popup popup
    property bool showing: false

    // The layer the toolkit lays under a modal popup takes the pointer; this one is not drawn.
    readonly property Component layer: Component {
        Item {}
    }
    readonly property Connections follow: Connections {
        target: modality.popup
        function onAboutToShow() {
            modality.showing = true
            modality.hold(true)
        }
        // After the press that closes it, which it still takes.
        function onAboutToHide() {
            modality.showing = false
            modality.releaseLater.restart()
        }
    }
    // Not Qt.callLater: the popup's owner may go before the call (a session ending takes the
    // page), and the call then finds this half torn down. A timer goes with it.
    readonly property Timer releaseLater: Timer {
        interval: 0
        onTriggered: modality.release()
    }

    function hold(held) {
        popup.dim = held
        popup.modal = held
    }
    function release() {
        if (!showing)
            hold(false)
    }

    Component.onCompleted: {
        popup.T.Overlay.modal = layer
        hold(true)
    }
}
