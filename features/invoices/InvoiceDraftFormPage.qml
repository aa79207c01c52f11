import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Invoices

// The invoice draft form in a bottom sheet: one list whose header holds the customer fields,
// whose cards are the lines and whose footer holds the rate, date, estimate and the save
// button, so a long rectification draws only the lines in view. Layout only.
Item {
    id: form

    required property InvoiceDraftForm model
    readonly property var theme: AppAppearance.theme
    readonly property real columnWidth: width - 40

    implicitWidth: 400
    implicitHeight: Window.height > 0 ? Window.height * 0.9 : 640

    ListView {
        objectName: "draftFormList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        spacing: 10
        topMargin: 20
        // 20 above the on-screen keyboard.
        bottomMargin: 20 + Qt.inputMethod.keyboardRectangle.height
        model: form.model.lines

        header: Column {
            x: 20
            width: form.columnWidth
            bottomPadding: 10
            spacing: 14

            Label {
                objectName: "formHeading"
                width: parent.width
                TextWrap.text: form.model.heading
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleLarge
                font.weight: Font.Bold
                color: form.theme.onSurface
            }
            Label {
                objectName: "formIntro"
                width: parent.width
                TextWrap.text: form.model.intro
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: form.theme.onSurfaceVariant
            }
            FormFieldFrame {
                objectName: "clientsLoading"
                visible: form.model.clientState === "loading"
                width: parent.width
                height: 60
                label: form.model.labels.loadingClients

                ProgressBar {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 16
                    indeterminate: true
                }
            }
            Label {
                objectName: "clientsFailed"
                visible: form.model.clientState === "failed"
                width: parent.width
                text: form.model.labels.clientsFailed
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: TypeScale.bodyMedium
                color: form.theme.onSurfaceVariant
            }
            FormDropDown {
                objectName: "clientPicker"
                visible: form.model.clientState === "loaded"
                width: parent.width
                model: form.model.clientPicker
            }
            FormTextField {
                objectName: "customerName"
                width: parent.width
                model: form.model.customerName
                Component.onCompleted: if (input) input.forceActiveFocus()
            }
            FormTextField {
                objectName: "customerTaxId"
                width: parent.width
                model: form.model.customerTaxId
            }
            FormTextField {
                objectName: "concept"
                width: parent.width
                model: form.model.concept
            }
            RowLayout {
                width: parent.width

                Label {
                    Layout.fillWidth: true
                    text: form.model.labels.linesHeading
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: form.theme.onSurface
                }
                AppButton {
                    objectName: "addLine"
                    filled: false
                    iconName: "add"
                    text: form.model.labels.addLine
                    onClicked: form.model.addLine()
                }
            }
        }

        delegate: InvoiceDraftLineCard {
            objectName: "lineCard"
            x: 20
            width: form.columnWidth
            removeLabel: form.model.labels.removeLine
            onRemoveRequested: (row) => form.model.removeLine(row)
        }

        footer: Column {
            x: 20
            width: form.columnWidth
            topPadding: 14
            spacing: 14

            Column {
                visible: form.model.rectification
                width: parent.width
                spacing: 14

                FormDropDown {
                    objectName: "reasonCode"
                    width: parent.width
                    model: form.model.reasonCode
                }
                FormTextField {
                    objectName: "reasonDescription"
                    width: parent.width
                    model: form.model.reasonDescription
                }
                Label {
                    width: parent.width
                    text: form.model.labels.reasonNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: TypeScale.bodySmall
                    color: form.theme.onSurfaceVariant
                }
            }
            FormTextField {
                objectName: "taxRate"
                width: parent.width
                model: form.model.taxRate
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            ItemDelegate {
                objectName: "dateRow"
                width: parent.width
                leftPadding: 0
                rightPadding: 0
                onClicked: form.model.pickDate()
                contentItem: RowLayout {
                    AppIcon {
                        name: "event"
                        size: 20
                        color: form.theme.onSurfaceVariant
                    }
                    Label {
                        Layout.fillWidth: true
                        text: form.model.labels.date
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyLarge
                        color: form.theme.onSurface
                    }
                    Label {
                        objectName: "dateValue"
                        TextWrap.line: form.model.dateLabel
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyLarge
                        font.weight: Font.Bold
                        color: form.theme.onSurface
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: form.theme.dividerColor
            }
            InvoiceTotalRow {
                objectName: "baseRow"
                width: parent.width
                label: form.model.labels.base
                value: form.model.baseText
            }
            InvoiceTotalRow {
                objectName: "estimateRow"
                width: parent.width
                label: form.model.labels.total
                value: form.model.totalText
                emphasised: true
            }
            MobileSubmitButton {
                objectName: "saveButton"
                width: parent.width
                busy: form.model.saving
                label: form.model.labels.save
                busyLabel: form.model.labels.saving
                icon: "save"
                onPressed: form.model.submit()
            }
        }
    }
}
