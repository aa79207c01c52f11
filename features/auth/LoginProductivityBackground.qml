import QtQuick
import Vantelia.Auth
import Vantelia.Core.Presentation

// The decorative backdrop of the sign-in screen: seven translucent task cards drifting
// upwards on a loop, in the palette of the brightness shown. It takes no input, is hidden
// from accessibility and stands still while animations are off, while it is covered by
// another page and while the app is in the background.
Item {
    id: root

    /// The app's lifecycle; the application's own state when none is given.
    property alias lifecycle: animation.lifecycle
    readonly property alias running: animation.running
    readonly property alias progress: animation.progress

    enabled: false
    Accessible.ignored: true

    LoginBackgroundAnimation {
        id: animation
        animationsEnabled: PlatformFeedback.animationsEnabled
        tickersEnabled: root.visible
    }

    ProductivityStackPainter {
        objectName: "productivityStack"
        anchors.fill: parent
        progress: animation.progress
        dark: AppAppearance.dark
    }
}
