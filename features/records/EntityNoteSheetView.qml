import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Records

// A profile's note sheet: title, content, the error and "Guardar nota"; layout only.
Flickable {
    id: sheet

    required property EntityNoteSheet model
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
            text: "Nueva nota"
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleLarge
            font.weight: Font.Bold
            color: sheet.theme.onSurface
        }
        FormTextField {
            id: titleField
            objectName: "titleField"
            width: parent.width
            model: sheet.model.titleField
            enterKeyType: Qt.EnterKeyNext
            onAccepted: if (contentField.input) contentField.input.forceActiveFocus()
            Component.onCompleted: if (input) input.forceActiveFocus()
        }
        FormTextField {
            id: contentField
            objectName: "contentField"
            width: parent.width
            model: sheet.model.contentField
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
            height: 52
            busy: sheet.model.saving
            label: "Guardar nota"
            busyLabel: "Guardando..."
            icon: "save"
            onPressed: sheet.model.save()
        }
    }
}
