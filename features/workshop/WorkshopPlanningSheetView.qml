import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Workshop

// "Planificación": priority, responsible technician and promised delivery, then "Guardar".
Flickable {
    id: root

    required property WorkshopPlanningSheet model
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
            objectName: "planningTitle"
            Layout.fillWidth: true
            TextWrap.line: root.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        FormDropDown {
            objectName: "planningPriority"
            Layout.fillWidth: true
            model: root.model.priority
        }
        FormDropDown {
            objectName: "planningTechnician"
            Layout.fillWidth: true
            model: root.model.technician
        }
        FormTextField {
            objectName: "planningDelivery"
            Layout.fillWidth: true
            model: root.model.delivery
        }
        AppButton {
            objectName: "planningSave"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            iconName: "save"
            text: "Guardar"
            onClicked: root.model.save()
        }
    }
}
