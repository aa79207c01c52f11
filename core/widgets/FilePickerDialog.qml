import QtQuick
import QtQuick.Templates as T
import QtQuick.Dialogs
import Vantelia.Core.Presentation

// Opens the toolkit's file dialog for the request it is given and hands the choice back; the
// dialog host's layer it sits in ends with it.
Item {
    id: root

    required property FilePickerRequest model

    FileDialog {
        id: dialog
        objectName: "fileDialog"
        title: root.model.title
        nameFilters: root.model.nameFilters
        fileMode: root.model.multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
        onAccepted: root.model.accept(dialog.selectedFiles)
        onRejected: root.model.cancel()
    }

    // The toolkit's own dialog (not the system's) gives its filter list a fixed width and cuts
    // a long filter: the list is made as wide as its longest filter, and the dialog with it.
    function fitFilters(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.implicitContentWidthPolicy !== undefined && dialog.nameFilters.indexOf(child.displayText) >= 0)
                child.implicitContentWidthPolicy = T.ComboBox.WidestText
            else
                fitFilters(child)
        }
    }

    Component.onCompleted: {
        dialog.open()
        if (T.Overlay.overlay)
            fitFilters(T.Overlay.overlay)
    }
    // The toolkit's dialog lives on the window, not in this layer: a layer closed from
    // elsewhere (the session ended) takes it down here.
    Component.onDestruction: dialog.close()
}
