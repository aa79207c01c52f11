import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Expenses

// The expense composer in a bottom sheet 94 % of the screen high: a spinner while the form
// loads, only "Reintentar" when it failed, then the form with one card per additional line.
// Layout only.
Item {
    id: root

    required property ExpenseComposerSheet model
    readonly property var theme: AppAppearance.theme
    readonly property real sheetHeightRatio: 0.94

    implicitWidth: 400
    implicitHeight: 600

    ProgressSpinner {
        objectName: "schemaSpinner"
        anchors.centerIn: parent
        visible: root.model.snapshot.showsSpinner
    }

    AppButton {
        objectName: "schemaRetry"
        anchors.centerIn: parent
        visible: root.model.snapshot.showsError
        iconName: "refresh"
        text: root.model.labels.retry
        onClicked: root.model.retry()
    }

    ListView {
        id: list
        objectName: "composerList"
        anchors.fill: parent
        visible: root.model.snapshot.showsContent
        clip: true
        spacing: 12
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        // The foot stays 20 above the on-screen keyboard (none on a desktop).
        bottomMargin: 20 + Qt.inputMethod.keyboardRectangle.height
        model: root.model.lines

        header: Column {
            x: 20
            width: list.width - 40
            topPadding: 8
            bottomPadding: 12
            spacing: 14

            Label {
                objectName: "composerHeading"
                width: parent.width
                TextWrap.text: root.model.heading
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleLarge
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            FormTextField {
                objectName: "titleField"
                width: parent.width
                model: root.model.titleField
                Component.onCompleted: if (input) input.forceActiveFocus()
            }
            FormDropDown {
                objectName: "categoryField"
                width: parent.width
                model: root.model.categoryField
            }
            FormTextField {
                objectName: "amountField"
                width: parent.width
                model: root.model.amountField
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            Rectangle {
                objectName: "dateRow"
                width: parent.width
                height: 64
                radius: root.theme.fieldRadius
                color: dateTap.pressed ? Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b, 0.08)
                                       : root.theme.fieldColor
                border.width: 1
                border.color: root.theme.fieldBorderColor

                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: dateIcon.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Label {
                        TextWrap.line: root.model.dateTitle
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyLarge
                        color: root.theme.onSurface
                    }
                    Label {
                        objectName: "dateText"
                        TextWrap.line: root.model.dateText
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyMedium
                        color: root.theme.onSurfaceVariant
                    }
                }
                AppIcon {
                    id: dateIcon
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "calendar_today"
                    color: root.theme.onSurfaceVariant
                }
                MouseArea {
                    id: dateTap
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.model.pickDate()
                }
            }
            FormDropDown {
                objectName: "clientField"
                width: parent.width
                model: root.model.clientField
            }
            FormDropDown {
                objectName: "prospectField"
                width: parent.width
                model: root.model.prospectField
            }
            FormTextField {
                objectName: "notesField"
                width: parent.width
                model: root.model.notesField
            }
            Item {
                width: parent.width
                height: Math.max(linesHeading.implicitHeight, addButton.visible ? addButton.implicitHeight : 0)

                Label {
                    id: linesHeading
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.labels.linesHeading
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                AppButton {
                    id: addButton
                    objectName: "addLine"
                    anchors.right: parent.right
                    visible: root.model.canAddLines
                    outlined: true
                    iconName: "add"
                    text: root.model.labels.addLine
                    onClicked: root.model.addLine()
                }
            }
            Label {
                objectName: "linesHint"
                width: parent.width
                text: root.model.labels.hint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: TypeScale.bodySmall
                color: root.theme.onSurfaceVariant
            }
        }

        delegate: ExpenseExtraLineEditor {
            objectName: "lineEditor"
            x: 20
            width: list.width - 40
            labels: root.model.labels
            onRemoveRequested: (line) => root.model.removeLine(line)
        }

        footer: Column {
            x: 20
            width: list.width - 40
            topPadding: 12

            MobileSubmitButton {
                objectName: "saveButton"
                width: parent.width
                busy: root.model.saving
                label: root.model.submitLabel
                busyLabel: root.model.labels.savingLabel
                icon: "save"
                onPressed: root.model.submit()
            }
        }
    }
}
