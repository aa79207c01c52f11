import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Modules

// The create and edit form of a module: the app bar, the header, one control per field and
// the save button; layout only.
Page {
    id: page

    required property GenericModuleFormScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "moduleFormAppBar"
        title: page.model.title
        backVisible: page.model.pushed
        onBack: page.model.goBack()
    }

    Flickable {
        id: scroller
        objectName: "moduleFormScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            x: (scroller.width - width) / 2
            y: 16
            width: Math.min(scroller.width - 2 * 16, 720)
            spacing: 14

            OperationSectionHeader {
                objectName: "moduleFormHeader"
                width: parent.width
                title: page.model.title
                subtitle: page.model.subtitle
            }
            Repeater {
                model: page.model.fields
                delegate: GenericModuleFieldView {
                    required property var modelData
                    width: form.width
                    field: modelData
                }
            }
            MobileSubmitButton {
                objectName: "moduleSaveButton"
                width: parent.width
                busy: page.model.saving
                label: page.model.submitLabel
                busyLabel: page.model.labels.savingLabel
                icon: "save"
                onPressed: page.model.submit()
            }
        }
    }
}
