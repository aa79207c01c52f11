import QtQuick
import QtQuick.Templates as T

// Makes a menu or a drop-down's list modal without dimming what lies under it: while it is open
// it takes the wheel, the hover and every press outside it, and a press outside only closes
// it. Left as the toolkit makes them, the three reach what lies under the list: the wheel
// scrolls the form behind it (and the list with its field), a press outside also presses the
// row under the pointer. Declared as a property of the popup's owner.
QtObject {
    required property T.Popup popup

    // The layer the toolkit lays under a modal popup takes the pointer; this one is not drawn.
    readonly property Component layer: Component {
        Item {}
    }

    Component.onCompleted: {
        popup.modal = true
        popup.dim = true
        popup.T.Overlay.modal = layer
    }
}
