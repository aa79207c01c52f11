import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Calendar

// The sheet that creates an agenda event; layout only.
Flickable {
    id: sheet

    required property CalendarCreateSheet model
    readonly property var theme: AppAppearance.theme

    implicitHeight: form.implicitHeight + 40 + Qt.inputMethod.keyboardRectangle.height
    contentHeight: form.implicitHeight + 40 + Qt.inputMethod.keyboardRectangle.height
    contentWidth: width
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    // A row that shows one time and opens its pickers.
    component TimeRow: Rectangle {
        id: row
        property string icon
        property string label
        property string value
        readonly property var theme: AppAppearance.theme
        signal tapped()

        height: 56
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: row.theme.outline
        opacity: enabled ? 1 : 0.38

        AppIcon {
            id: rowIcon
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: row.icon
            size: 22
            color: row.theme.primary
        }
        Label {
            anchors.left: rowIcon.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            TextWrap.line: row.label
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            color: row.theme.onSurface
        }
        Label {
            objectName: "timeValue"
            anchors.right: chevron.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            TextWrap.line: row.value
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            font.weight: Font.DemiBold
            color: row.theme.onSurface
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 22
            color: row.theme.onSurfaceVariant
        }
        MouseArea {
            anchors.fill: parent
            enabled: row.enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: row.tapped()
        }
    }

    Column {
        id: form
        x: 20
        y: 20
        width: sheet.width - 40
        spacing: 14

        Label {
            objectName: "sheetHeading"
            text: sheet.model.labels.heading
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
        TimeRow {
            objectName: "startRow"
            width: parent.width
            enabled: !sheet.model.saving
            icon: "play_circle"
            label: sheet.model.labels.startLabel
            value: sheet.model.startText
            onTapped: sheet.model.pickStart()
        }
        TimeRow {
            objectName: "endRow"
            width: parent.width
            enabled: !sheet.model.saving
            icon: "schedule"
            label: sheet.model.labels.endLabel
            value: sheet.model.endText
            onTapped: sheet.model.pickEnd()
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
        AppButton {
            objectName: "saveButton"
            width: parent.width
            height: 52
            enabled: !sheet.model.saving
            spinning: sheet.model.saving
            iconName: "event"
            text: sheet.model.saving ? sheet.model.labels.savingLabel : sheet.model.labels.saveLabel
            onClicked: sheet.model.submit()
        }
    }
}
