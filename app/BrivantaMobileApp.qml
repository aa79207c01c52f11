import QtQuick
import QtQuick.Controls.Material
import Vantelia.App
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The root view: the theme shown, the backdrop and update host around the navigator, the
// sheets and dialogs over the screens, and the root messenger's snack bars over all of them.
ApplicationWindow {
    id: window

    required property AppRoot root
    readonly property var theme: AppAppearance.theme

    title: "Vantelia"
    width: 1280
    height: 720
    color: theme.background
    font.family: theme.fontFamily
    Material.theme: AppAppearance.dark ? Material.Dark : Material.Light
    Material.primary: theme.primary
    Material.accent: theme.primary
    Material.foreground: theme.onSurface
    Material.background: theme.surface

    AppBackdrop {
        anchors.fill: parent

        AppUpdateHost {
            anchors.fill: parent
            lifecycle: window.root.lifecycle

            StackView {
                id: stack
                objectName: "rootStack"
                anchors.fill: parent
                // Holds the keys that no page control takes: Escape on a pushed page goes back.
                focus: true
                Keys.onEscapePressed: (event) => event.accepted = window.root.escape()
                // Pages that left keep their models until their frames are destroyed.
                Component.onCompleted: window.root.navigator.setViewAttached(true)
                Component.onDestruction: window.root.navigator.setViewAttached(false)
            }
        }
    }

    // The system back key, whichever way it comes: Alt+Left, the back key, the mouse's back
    // button. The root decides who takes it.
    Shortcut {
        sequences: [StandardKey.Back, "Back"]
        context: Qt.ApplicationShortcut
        onActivated: window.root.back()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: window.root.back()
    }

    // A dialog or sheet covers what lies under it and keeps the input to itself.
    LayerLoader {
        file: "AppSheetHost.qml"
        properties: ({ "host": window.root.sheets })
        wanted: window.root.sheets.depth > 0
    }

    LayerLoader {
        file: "AppDialogHost.qml"
        properties: ({ "host": window.root.dialogs })
        wanted: window.root.dialogs.depth > 0
    }

    // Above the sheets and dialogs, so that a message raised inside one is seen.
    LayerLoader {
        file: "AppSnackBarHost.qml"
        properties: ({ "messenger": window.root.messenger })
        wanted: window.root.messenger.visible
    }

    // A layer over the pages, made when it is first wanted and kept: the first frame has none
    // to draw, nor its types to load. By address, so that the root view does not load it.
    component LayerLoader: Loader {
        required property string file
        required property var properties
        required property bool wanted

        function make() {
            if (wanted && status === Loader.Null)
                setSource("qrc:/qt/qml/Vantelia/Core/Widgets/" + file, properties)
        }

        anchors.fill: parent
        onWantedChanged: {
            make()
            // A layer that closed with nothing to give the keys back to gives them to the pages
            // (after its own hand-back, which comes first).
            if (!wanted)
                Qt.callLater(() => { if (activeFocus) stack.forceActiveFocus() })
        }
        Component.onCompleted: make()
    }

    // The stack mirrors the navigator; pages get their view-model as `model`.
    Connections {
        target: window.root.navigator
        function onPagePushed(source, model) { stack.push(pageFrame, window.pageProperties(source, model)) }
        function onPagePopped() { stack.pop() }
        function onPageReplaced(source, model) { stack.replace(pageFrame, window.pageProperties(source, model)) }
        function onAllReplaced(source, model) {
            stack.clear(StackView.Immediate)
            stack.push(pageFrame, window.pageProperties(source, model), StackView.Immediate)
        }
    }

    Component {
        id: pageFrame
        PageFrame {}
    }

    function pageProperties(source, model) {
        return { "pageSource": source, "pageModel": model, "navigator": window.root.navigator }
    }
}
