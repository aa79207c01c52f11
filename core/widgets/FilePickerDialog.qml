import QtQuick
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

    Component.onCompleted: dialog.open()
    // The toolkit's dialog lives on the window, not in this layer: a layer closed from
    // elsewhere (the session ended) takes it down here.
    Component.onDestruction: dialog.close()
}
