import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// "Completar seguimiento": the result and an optional new date.
AppDialogFrame {
    id: dialog

    required property VehicleCompleteFollowupDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 520

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            Layout.fillWidth: true
            text: "Completar seguimiento"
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
                    model: dialog.model.result
                }

                FormTextField {
                    Layout.fillWidth: true
                    model: dialog.model.newDate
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
                text: "Completar"
                onClicked: dialog.model.save()
            }
        }
    }
}
