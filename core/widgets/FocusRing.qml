import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The sign that a control holds the keyboard focus: a ring in the theme's focus colour that
// follows the control's outline a little outside it, or inside it where a list or a bar would
// cut it off. Declared inside the control. Shown only for focus the keys gave (Tab, Backtab, a
// shortcut): a press of the mouse or a finger takes it away (PointerFocus, KeyFocus).
Rectangle {
    id: ring

    /// The control whose focus is shown: the ring's parent.
    readonly property Item control: parent
    /// The control's corner radius, which the ring follows.
    property real controlRadius: 0
    /// Drawn inside the control's edge rather than outside it.
    property bool inside: false
    readonly property var theme: AppAppearance.theme
    /// How far the ring's outer edge lies outside the control's (negative inside it).
    readonly property real reach: inside ? -theme.focusRingGap : theme.focusRingGap + theme.focusRingWidth
    readonly property var shownIn: Window.window
    /// Whether the ring shows; a plain item the keys work says `shown: root.KeyFocus.visual`.
    property bool shown: control !== null && control.visualFocus === true

    objectName: "focusRing"
    visible: shown
    x: -reach
    y: -reach
    z: 1
    width: control ? control.width + 2 * reach : 0
    height: control ? control.height + 2 * reach : 0
    radius: Math.max(0, controlRadius + reach)
    color: "transparent"
    border.width: theme.focusRingWidth
    border.color: theme.focusRingColor

    onShownInChanged: PointerFocus.watch(shownIn)
}
