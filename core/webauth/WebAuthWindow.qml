import QtQuick
import QtQuick.Window
import QtWebEngine
import Vantelia.Core.WebAuth

// The identity provider's page in a window of its own, on a private profile that keeps
// nothing on disk. Every navigation goes to the flow, which stops the one to the callback.
Window {
    id: window

    required property WebAuthFlow flow

    width: 520
    height: 720
    title: flow.title
    color: "white"

    WebEngineView {
        id: view
        objectName: "webView"
        anchors.fill: parent
        profile: WebEngineProfile {
            offTheRecord: true
        }
        url: window.flow.authorizeUrl
        onNavigationRequested: (request) => window.flow.handleNavigation(request)
        // The app keeps no log: the provider's console messages go nowhere.
        onJavaScriptConsoleMessage: (level, message, lineNumber, sourceId) => {}
    }

    onClosing: window.flow.cancel()
}
