import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The date picker dialog: the picked day in the header, the month with its arrows, the day
// grid from Sunday and Cancel / OK. What it shows and does is the model's.
AppDialogFrame {
    id: root

    required property DatePickerModel model
    readonly property var theme: AppAppearance.theme
    readonly property real cell: 40

    padding: 20

    Column {
        width: 7 * root.cell
        spacing: 8

        Label {
            TextWrap.line: root.model.helpText
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.labelMedium
            font.weight: Font.Medium
            color: root.theme.onSurfaceVariant
        }
        Label {
            objectName: "dateHeadline"
            TextWrap.line: root.model.headline
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineMedium
            color: root.theme.onSurface
        }
        Rectangle { width: parent.width; height: 1; color: root.theme.dividerColor }

        Item {
            width: parent.width
            height: 48

            Label {
                objectName: "monthLabel"
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: root.model.monthLabel
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.labelLarge
                font.weight: Font.Bold
                color: root.theme.onSurfaceVariant
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter

                AppIconButton {
                    objectName: "previousMonth"
                    iconName: "chevron_left"
                    text: "Previous month"
                    enabled: root.model.canShowPreviousMonth
                    onClicked: root.model.showPreviousMonth()
                }
                AppIconButton {
                    objectName: "nextMonth"
                    iconName: "chevron_right"
                    text: "Next month"
                    enabled: root.model.canShowNextMonth
                    onClicked: root.model.showNextMonth()
                }
            }
        }

        Grid {
            columns: 7

            Repeater {
                model: root.model.weekdayLabels

                Label {
                    required property string modelData
                    width: root.cell
                    height: root.cell
                    TextWrap.line: modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: TypeScale.bodySmall
                    color: root.theme.onSurface
                }
            }
            Repeater {
                objectName: "dayCells"
                model: root.model.cells

                Item {
                    id: day
                    required property var modelData
                    readonly property bool selected: modelData.day > 0 && modelData.selected
                    objectName: modelData.day > 0 ? "day" + modelData.day : "blank"
                    width: root.cell
                    height: root.cell

                    Rectangle {
                        visible: day.modelData.day > 0
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: day.selected ? root.theme.primary : "transparent"
                        border.width: !day.selected && day.modelData.today ? 1 : 0
                        border.color: root.theme.primary
                    }
                    Label {
                        visible: day.modelData.day > 0
                        anchors.centerIn: parent
                        TextWrap.line: day.modelData.day
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyMedium
                        color: day.selected ? root.theme.onPrimary
                             : day.modelData.today ? root.theme.primary : root.theme.onSurface
                        opacity: day.modelData.enabled ? 1 : 0.38
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: day.modelData.day > 0 && day.modelData.enabled
                        onClicked: root.model.selectDay(day.modelData.day)
                    }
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
