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

    // A column of numbers: dragged, turned by the mouse wheel a number a notch (down for the
    // next), or set by a click on a number.
    component NumberColumn: Tumbler {
        id: column

        /// The number shown first, and whether numbers are written with two digits.
        property int first: 0
        property bool twoDigits: false
        /// Wheel turn not yet worth a whole number (a touchpad turns a little at a time).
        property real pendingTurn: 0

        width: 72
        height: 150
        visibleItemCount: 3

        FocusRing {
            controlRadius: 12
            inside: true
        }
        // Spelt out: inside an inline component Qt 6.4 does not wrap the delegate by itself.
        delegate: Component {
            Label {
                required property int modelData
                required property int index // Tumbler.displacement needs it
                readonly property int number: modelData + column.first
                TextWrap.line: column.twoDigits && number < 10 ? "0" + number : String(number)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: TypeScale.headlineSmall
                color: root.theme.onSurface
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2

                TapHandler {
                    onTapped: column.currentIndex = parent.index
                }
            }
        }

        WheelHandler {
            target: null
            onWheel: (event) => {
                column.pendingTurn += event.angleDelta.y / 120
                const steps = column.pendingTurn > 0 ? Math.floor(column.pendingTurn) : Math.ceil(column.pendingTurn)
                if (steps === 0)
                    return
                column.pendingTurn -= steps
                column.currentIndex = ((column.currentIndex - steps) % column.count + column.count) % column.count
            }
        }
    }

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

            NumberColumn {
                objectName: "hourTumbler"
                model: 12
                first: 1
                currentIndex: root.model.hour12 - 1
                onCurrentIndexChanged: root.model.hour12 = currentIndex + 1
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.headlineSmall
                color: root.theme.onSurface
            }
            NumberColumn {
                objectName: "minuteTumbler"
                model: 60
                twoDigits: true
                currentIndex: root.model.minute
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
