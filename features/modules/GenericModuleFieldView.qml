import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Modules

// One control of a module form, as its field's control kind says; layout only.
Loader {
    id: root

    required property GenericModuleField field
    readonly property var theme: AppAppearance.theme

    objectName: "moduleField_" + field.key
    sourceComponent: field.control === "checkbox" ? checkComponent
                   : field.control === "select" ? selectComponent
                   : textComponent

    Component {
        id: textComponent
        FormTextField {
            objectName: "moduleTextField"
            width: root.width
            model: root.field.textField
            prefix: root.field.prefix
            inputMethodHints: root.field.control === "number" ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        }
    }
    Component {
        id: selectComponent
        FormDropDown {
            objectName: "moduleSelectField"
            width: root.width
            model: root.field.dropDown
        }
    }
    Component {
        id: checkComponent
        Column {
            id: checkField
            width: root.width
            spacing: 2
            opacity: root.field.enabled ? 1 : 0.38

            Connections {
                target: root.field
                function onCheckRefused() { FormReveal.request(checkField) }
            }

            Row {
                spacing: 4
                CheckBox {
                    id: box
                    objectName: "moduleCheckBox"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: root.field.enabled
                    checked: root.field.checked
                    Material.accent: root.theme.primary
                    Accessible.name: root.field.label
                    onToggled: root.field.setChecked(checked)
                }
                Label {
                    objectName: "moduleCheckLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.width - box.width - 4
                    TextWrap.text: root.field.label
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyLarge
                    color: root.theme.onSurface
                    TapHandler {
                        enabled: root.field.enabled
                        onTapped: root.field.setChecked(!root.field.checked)
                    }
                }
            }
            Label {
                objectName: "moduleCheckError"
                visible: root.field.checkError.length > 0
                x: 16
                width: root.width - 32
                TextWrap.text: root.field.checkError
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodySmall
                color: root.theme.error
            }
        }
    }
}
