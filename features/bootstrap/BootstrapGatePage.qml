import QtQuick
import Vantelia.Bootstrap
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The start-up gate: a spinner, its failure view, or the PIN or sign-in screen that the gate
// shows as its own content.
Item {
    id: page

    required property BootstrapGate model

    // The first frame shows the spinner at once; the run (and the page it leads to) follows.
    Component.onCompleted: startTimer.start()

    Timer {
        id: startTimer
        interval: 0
        onTriggered: page.model.start()
    }

    ProgressSpinner {
        objectName: "gateSpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: page.model.content === BootstrapGate.Spinner || content.status === Loader.Loading
    }

    BootstrapFailureView {
        anchors.fill: parent
        visible: page.model.content === BootstrapGate.Failure
        gate: page.model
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
