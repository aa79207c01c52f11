import QtQuick
import Vantelia.Bootstrap
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The start-up gate: a spinner, its failure view, or the PIN or sign-in screen that the gate
// shows as its own content.
Item {
    id: page

    required property BootstrapGate model

    // The first frame shows the spinner at once; the run (and the page it leads to) follows
    // once that frame is under way, or after a moment when the window draws none.
    property bool started: false

    function startOnce() {
        if (started)
            return
        started = true
        page.model.start()
    }

    Connections {
        target: page.Window.window
        enabled: !page.started
        function onAfterAnimating() { startTimer.start() }
    }

    Timer {
        id: startTimer
        interval: 0
        onTriggered: page.startOnce()
    }

    Timer {
        interval: 500
        running: !page.started
        onTriggered: page.startOnce()
    }

    ProgressSpinner {
        objectName: "gateSpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: page.model.content === BootstrapGate.Spinner || content.status === Loader.Loading
    }

    // Made only when it is needed: the first frame shows the spinner alone.
    Loader {
        anchors.fill: parent
        active: page.model.content === BootstrapGate.Failure
        sourceComponent: Component {
            BootstrapFailureView {
                gate: page.model
            }
        }
    }

    // Built in the background, so the first frame comes at once (with the spinner) while the
    // sign-in or PIN page is being made.
    Loader {
        id: content
        objectName: "gateContent"
        anchors.fill: parent
        asynchronous: true
    }

    // A screen's page gets its view-model as `model`, as on the navigation stack.
    function showContent() {
        if (page.model.contentModel)
            content.setSource(page.model.contentSource, { "model": page.model.contentModel })
        else
            content.source = ""
    }

    Connections {
        target: page.model
        function onContentChanged() { page.showContent() }
    }
}
