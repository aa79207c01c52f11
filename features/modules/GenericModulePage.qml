import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Modules

// The body of a module section: the record list, the create form in place, or a line saying
// the module has no mobile view; layout only.
Item {
    id: page

    required property GenericModuleScreen model
    readonly property var theme: AppAppearance.theme

    Loader {
        objectName: "moduleListLoader"
        anchors.fill: parent
        active: page.model.view === "list" && page.model.listScreen !== null
        sourceComponent: Component {
            GenericModuleListView { model: page.model.listScreen }
        }
    }
    Loader {
        objectName: "moduleFormLoader"
        anchors.fill: parent
        active: page.model.view === "form" && page.model.formScreen !== null
        sourceComponent: Component {
            GenericModuleFormPage { model: page.model.formScreen }
        }
    }
    Label {
        objectName: "moduleUnavailable"
        visible: page.model.view === "none"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        TextWrap.text: page.model.unavailableText
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.bodyLarge
        color: page.theme.onSurfaceVariant
    }
}
