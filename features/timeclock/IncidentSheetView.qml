import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Timeclock

// "Comunicar incidencia": type, day and what happened; scrolls when it does not fit.
Flickable {
    id: root

    required property IncidentSheet model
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
        Label {
            Layout.fillWidth: true
            TextWrap.text: root.model.explanation
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
        FormDropDown {
            objectName: "incidentType"
            Layout.fillWidth: true
            model: root.model.typeField
        }
        AppButton {
            objectName: "incidentDate"
            outlined: true
            iconName: "calendar_today"
            text: root.model.dateText
            onClicked: root.model.selectDate()
        }
        FormTextField {
            objectName: "incidentDetails"
            Layout.fillWidth: true
            model: root.model.detailsField
        }
        AppButton {
            objectName: "incidentSubmit"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            text: root.model.submitLabel
            enabled: root.model.canSubmit
            onClicked: root.model.submit()
        }
    }
}
