import QtQuick
import Vantelia.Bootstrap
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The start-up gate: a spinner, its failure view, or the PIN or sign-in screen that the gate
// shows as its own content.
Item {
    id: page

    required property BootstrapGate model

    // The first frame shows the backdrop alone (a spinner's drawing set-up costs that frame a
    // good part of its time); the spinner and the run (and the page it leads to) follow once
    // that frame is under way, or after a moment when the window draws none.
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
        visible: page.started && (page.model.content === BootstrapGate.Spinner || content.status === Loader.Loading)
    }

    // Made only when it is needed: the first frame shows the spinner alone. By address, so
    // that neither the view nor the types it uses are loaded for that frame.
    Loader {
        anchors.fill: parent
        active: page.model.content === BootstrapGate.Failure
        Component.onCompleted: setSource("BootstrapFailureView.qml", { "gate": page.model })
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
