import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A wrapping row of chips, one per option; the view-model says which are selected and
// hears which one was tapped.
Flow {
    id: root

    /// `ChoiceOption`s (or objects with value, label and icon).
    property var options: []
    /// The values of the selected options.
    property var selectedValues: []

    signal activated(string value)

    spacing: 8

    Repeater {
        model: root.options

        AppChip {
            required property var modelData
            objectName: "chip_" + modelData.value
            text: modelData.label
            iconName: modelData.icon || ""
            selected: root.selectedValues.indexOf(modelData.value) >= 0
            onClicked: root.activated(modelData.value)
        }
    }
}
