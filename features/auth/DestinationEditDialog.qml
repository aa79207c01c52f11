import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Auth

// "Añadir destino" / "Editar destino": name, audience and address; layout only.
AppDialogFrame {
    id: dialog

    property DestinationEditDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 12

        Label {
            TextWrap.line: dialog.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        FormTextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            model: dialog.model.nameField
            enterKeyType: Qt.EnterKeyNext
            onAccepted: if (addressField.input) addressField.input.forceActiveFocus()
            // Focused at once, once the field's editor exists.
            onInputChanged: if (input) input.forceActiveFocus()
        }
        SegmentedChoice {
            objectName: "audienceChoice"
            Layout.fillWidth: true
            options: [
                { "value": "staff", "label": "Equipo", "icon": "badge" },
                { "value": "portal", "label": "Cliente", "icon": "person" }
            ]
            selectedValue: dialog.model.portal ? "portal" : "staff"
            onActivated: (value) => dialog.model.portal = value === "portal"
        }
        FormTextField {
            id: addressField
            objectName: "addressField"
            Layout.fillWidth: true
            model: dialog.model.addressField
            inputMethodHints: Qt.ImhUrlCharacters | Qt.ImhNoAutoUppercase
            enterKeyType: Qt.EnterKeyDone
            onAccepted: if (input) input.focus = false
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            spacing: 8

            AppButton {
                objectName: "cancelButton"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.cancel()
            }
            AppButton {
                objectName: "saveButton"
                text: "Guardar"
                onClicked: dialog.model.save()
            }
        }
    }
}
