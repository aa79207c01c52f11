import QtQuick
import Vantelia.Core.Presentation

// One page of the root stack: the page's own component, loaded with its view-model as
// `model`. The model outlives the page's bindings: it is let go only when this frame, and with
// it the page, is destroyed (after any transition that still showed it).
Item {
    id: frame

    required property url pageSource
    required property QtObject pageModel
    required property Navigator navigator

    Loader {
        anchors.fill: parent
        Component.onCompleted: {
            if (frame.pageModel)
                setSource(frame.pageSource, { "model": frame.pageModel })
            else
                source = frame.pageSource
        }
    }

    Component.onDestruction: if (frame.pageModel) frame.navigator.releaseModel(frame.pageModel)
}
