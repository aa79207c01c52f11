import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The time picker dialog: hour and minute wheels, AM / PM and Cancel / OK, as the model says.
AppDialogFrame {
    id: root

    required property TimePickerModel model
    readonly property var theme: AppAppearance.theme

    padding: 20

    Column {
        width: 280
        spacing: 12

        Label {
            TextWrap.line: root.model.helpText
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.labelMedium
            font.weight: Font.Medium
            color: root.theme.onSurfaceVariant
        }
        Label {
            objectName: "timeText"
            TextWrap.line: root.model.timeText
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineMedium
            color: root.theme.onSurface
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            Tumbler {
                objectName: "hourTumbler"
                width: 72
                height: 150

                FocusRing {
                    controlRadius: 12
                    inside: true
                }
                model: 12
                visibleItemCount: 3
                currentIndex: root.model.hour12 - 1
                delegate: Label {
                    required property int modelData
                    required property int index
                    TextWrap.line: modelData + 1
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: TypeScale.headlineSmall
                    color: root.theme.onSurface
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
                }
                onCurrentIndexChanged: root.model.hour12 = currentIndex + 1
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.headlineSmall
                color: root.theme.onSurface
            }
            Tumbler {
                objectName: "minuteTumbler"
                width: 72
                height: 150

                FocusRing {
                    controlRadius: 12
                    inside: true
                }
                model: 60
                visibleItemCount: 3
                currentIndex: root.model.minute
                delegate: Label {
                    required property int modelData
                    required property int index // Tumbler.displacement needs it
                    TextWrap.line: modelData < 10 ? "0" + modelData : modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: TypeScale.headlineSmall
                    color: root.theme.onSurface
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
                }
                onCurrentIndexChanged: root.model.minute = currentIndex
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                AppChip {
                    objectName: "amChip"
                    text: "AM"
                    selected: !root.model.pm
                    onClicked: root.model.pm = false
                }
                AppChip {
                    objectName: "pmChip"
                    text: "PM"
                    selected: root.model.pm
                    onClicked: root.model.pm = true
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8

            AppButton {
                objectName: "cancelButton"
                filled: false
                text: root.model.cancelText
                onClicked: root.model.cancel()
            }
            AppButton {
                objectName: "confirmButton"
                filled: false
                text: root.model.confirmText
                onClicked: root.model.confirm()
            }
        }
    }
}
