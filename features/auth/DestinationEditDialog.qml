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
        TextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            placeholderText: "Nombre"
            text: dialog.model.name
            focus: true
            EnterKey.type: Qt.EnterKeyNext
            onTextEdited: dialog.model.name = text
            onAccepted: addressField.forceActiveFocus()
        }
        Label {
            objectName: "nameError"
            visible: text.length > 0
            TextWrap.line: dialog.model.nameError
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodySmall
            color: dialog.theme.error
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
        TextField {
            id: addressField
            objectName: "addressField"
            Layout.fillWidth: true
            placeholderText: "Tenant o URL"
            text: dialog.model.address
            inputMethodHints: Qt.ImhUrlCharacters | Qt.ImhNoAutoUppercase
            EnterKey.type: Qt.EnterKeyDone
            onTextEdited: dialog.model.address = text
            onAccepted: focus = false
        }
        Label {
            objectName: "addressHelp"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.addressError.length > 0 ? dialog.model.addressError : dialog.model.labels.addressHint
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodySmall
            color: dialog.model.addressError.length > 0 ? dialog.theme.error : dialog.theme.onSurfaceVariant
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
