import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tasks

// The task sheet: a new task or an edit; layout only.
Flickable {
    id: sheet

    required property TaskCreateSheet model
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
        FormTextField {
            id: titleField
            objectName: "titleField"
            width: parent.width
            model: sheet.model.titleField
            enterKeyType: Qt.EnterKeyNext
            onAccepted: if (descriptionField.input) descriptionField.input.forceActiveFocus()
            Component.onCompleted: if (input) input.forceActiveFocus()
        }
        FormTextField {
            id: descriptionField
            objectName: "descriptionField"
            width: parent.width
            model: sheet.model.descriptionField
        }
        FormDropDown {
            objectName: "priorityField"
            width: parent.width
            model: sheet.model.priorityField
        }
        Row {
            width: parent.width
            spacing: 12

            AppButton {
                objectName: "startButton"
                width: (parent.width - parent.spacing) / 2
                outlined: true
                enabled: !sheet.model.saving
                iconName: "play_circle"
                text: sheet.model.startText
                onClicked: sheet.model.pickStart()
            }
            AppButton {
                objectName: "dueButton"
                width: (parent.width - parent.spacing) / 2
                outlined: true
                enabled: !sheet.model.saving
                iconName: "calendar_today"
                text: sheet.model.dueText
                onClicked: sheet.model.pickDue()
            }
        }
        MemberPickerField {
            objectName: "membersField"
            width: parent.width
            model: sheet.model.members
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
            icon: "add_task"
            onPressed: sheet.model.submit()
        }
    }
}
