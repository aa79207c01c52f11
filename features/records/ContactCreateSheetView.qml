import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Records

// The sheet that creates a client or a prospect; layout only.
Flickable {
    id: sheet

    required property ContactCreateSheet model
    readonly property var theme: AppAppearance.theme

    implicitHeight: form.implicitHeight + 40 + Qt.inputMethod.keyboardRectangle.height
    contentHeight: form.implicitHeight + 40 + Qt.inputMethod.keyboardRectangle.height
    contentWidth: width
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: form
        x: 20
        y: 20
        width: sheet.width - 40
        spacing: 14

        Label {
            objectName: "sheetHeading"
            TextWrap.line: sheet.model.heading
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleLarge
            font.weight: Font.Bold
            color: sheet.theme.onSurface
        }
        FormDropDown {
            objectName: "typeField"
            width: parent.width
            model: sheet.model.typeField
        }
        FormTextField {
            objectName: "nameField"
            width: parent.width
            model: sheet.model.nameField
            enterKeyType: Qt.EnterKeyNext
            Component.onCompleted: if (input) input.forceActiveFocus()
        }
        FormDropDown {
            objectName: "documentTypeField"
            width: parent.width
            model: sheet.model.documentTypeField
        }
        FormTextField {
            objectName: "documentNumberField"
            width: parent.width
            model: sheet.model.documentNumberField
            inputMethodHints: Qt.ImhUppercaseOnly
        }
        FormTextField {
            objectName: "nationalityField"
            visible: sheet.model.nationalityShown
            width: parent.width
            model: sheet.model.nationalityField
        }
        FormTextField {
            objectName: "emailField"
            width: parent.width
            model: sheet.model.emailField
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        }
        FormTextField {
            objectName: "phoneField"
            width: parent.width
            model: sheet.model.phoneField
            inputMethodHints: Qt.ImhDialableCharactersOnly
        }
        FormTextField {
            width: parent.width
            model: sheet.model.cityField
        }
        FormTextField {
            width: parent.width
            model: sheet.model.addressField
        }
        FormTextField {
            width: parent.width
            model: sheet.model.postalCodeField
        }
        FormTextField {
            width: parent.width
            model: sheet.model.provinceField
        }
        FormTextField {
            width: parent.width
            model: sheet.model.originField
        }
        FormTextField {
            objectName: "notesField"
            width: parent.width
            model: sheet.model.notesField
            enterKeyType: Qt.EnterKeyDone
            acceptsOnReturn: true
            onAccepted: sheet.model.notesDone()
        }
        Label {
            objectName: "saveError"
            visible: sheet.model.errorText.length > 0
            width: parent.width
            TextWrap.text: sheet.model.errorText
            textFormat: Text.PlainText
            color: sheet.theme.error
        }
        MobileSubmitButton {
            objectName: "saveButton"
            width: parent.width
            busy: sheet.model.saving
            label: sheet.model.saveLabel
            busyLabel: sheet.model.savingLabel
            icon: "person_add"
            onPressed: sheet.model.save()
        }
    }
}
