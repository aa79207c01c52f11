import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// "Registrar contacto": date, type, result, duration, notes, interest, objection and the next follow-up.
AppDialogFrame {
    id: dialog

    required property VehicleContactDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 520

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            Layout.fillWidth: true
            text: "Registrar contacto"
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

                FormDropDown {
                    Layout.fillWidth: true
                    model: dialog.model.type
                }

                FormDropDown {
                    Layout.fillWidth: true
                    model: dialog.model.result
                }

                FormTextField {
                    Layout.fillWidth: true
                    model: dialog.model.duration
                }

                FormTextField {
                    Layout.fillWidth: true
                    model: dialog.model.notes
                }

                FormDropDown {
                    Layout.fillWidth: true
                    model: dialog.model.interest
                    visible: dialog.model.showsInterest
                }

                FormDropDown {
                    Layout.fillWidth: true
                    model: dialog.model.objection
                    visible: dialog.model.showsObjection
                }

                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: dialog.theme.outlineVariant
                }

                FormTextField {
                    Layout.fillWidth: true
                    model: dialog.model.nextFollowup
                }

                FormTextField {
                    Layout.fillWidth: true
                    model: dialog.model.followupReason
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
