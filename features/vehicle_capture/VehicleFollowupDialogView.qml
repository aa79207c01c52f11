import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// "Programar seguimiento": date, reason and priority.
AppDialogFrame {
    id: dialog

    required property VehicleFollowupDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 520

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            Layout.fillWidth: true
            text: "Programar seguimiento"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 440)
            contentHeight: fields.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: fields
                width: parent.width
                spacing: 12

                FormTextField {
                    Layout.fillWidth: true
                    model: dialog.model.date
                }

                FormTextField {
                    Layout.fillWidth: true
                    model: dialog.model.reason
                }

                FormDropDown {
                    Layout.fillWidth: true
                    model: dialog.model.priority
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "dialogCancel"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.cancel()
            }
            AppButton {
                objectName: "dialogSave"
                text: "Guardar"
                onClicked: dialog.model.save()
            }
        }
    }
}
