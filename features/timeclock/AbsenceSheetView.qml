import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Timeclock

// "Solicitar ausencia": type, first and last day and an optional detail.
Flickable {
    id: root

    required property AbsenceSheet model
    readonly property var theme: AppAppearance.theme

    implicitHeight: column.implicitHeight + 24
    contentHeight: column.implicitHeight + 24
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        x: 20
        width: root.width - 40
        spacing: 14

        Label {
            Layout.fillWidth: true
            TextWrap.line: root.model.headline
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        FormDropDown {
            objectName: "absenceType"
            Layout.fillWidth: true
            model: root.model.typeField
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            AppButton {
                objectName: "absenceStart"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                outlined: true
                iconName: "event"
                text: root.model.startText
                onClicked: root.model.selectStart()
            }
            AppButton {
                objectName: "absenceEnd"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                outlined: true
                iconName: "event"
                text: root.model.endText
                onClicked: root.model.selectEnd()
            }
        }
        FormTextField {
            objectName: "absenceNotes"
            Layout.fillWidth: true
            model: root.model.notesField
        }
        AppButton {
            objectName: "absenceSubmit"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            text: root.model.submitLabel
            enabled: root.model.canSubmit
            onClicked: root.model.submit()
        }
    }
}
