import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.WorkReports

// A free report, new or correcting a returned one; layout only.
Page {
    id: page

    required property FreeReportScreen model
    readonly property var theme: AppAppearance.theme
    readonly property real cardWidth: Math.min(width - 2 * 16, 720)

    background: null
    header: ScreenAppBar {
        objectName: "freeReportAppBar"
        title: page.model.title
        onBack: page.model.goBack()
    }
    footer: Pane {
        padding: 12
        SnackBarClearance.keepClear: true
        background: Rectangle { color: page.theme.surface }
        AppButton {
            objectName: "submitFreeReport"
            anchors.left: parent.left
            anchors.right: parent.right
            text: page.model.submitLabel
            enabled: page.model.canSubmit
            onClicked: page.model.requestSubmit()
        }
    }

    ProgressSpinner {
        anchors.centerIn: parent
        visible: page.model.templatesSnapshot.waiting
    }
    Label {
        objectName: "templatesMessage"
        visible: page.model.templatesMessage.length > 0
        anchors.centerIn: parent
        width: page.cardWidth
        TextWrap.text: page.model.templatesMessage
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        color: page.theme.onSurface
    }

    Connections {
        target: page.model
        function onIncomplete(row) { FormReveal.request(row < 0 ? destination : fieldRows.itemAt(row)) }
    }

    Flickable {
        id: flick
        objectName: "freeReportForm"
        visible: !page.model.templatesSnapshot.waiting && page.model.templatesMessage.length === 0
        anchors.fill: parent
        contentHeight: form.implicitHeight + 16 + 86
        clip: true

        ColumnLayout {
            id: form
            x: (flick.width - width) / 2
            y: 16
            width: page.cardWidth
            spacing: 12

            OperationSectionHeader {
                Layout.fillWidth: true
                title: page.model.headerTitle
                subtitle: page.model.headerSubtitle
            }
            Rectangle {
                objectName: "reviewNote"
                visible: page.model.reviewNote.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: reviewText.implicitHeight + 28
                radius: 12
                color: OperationVisuals.tint(page.theme.error, 0.14, page.theme.surface)
                Label {
                    id: reviewText
                    x: 14
                    y: 14
                    width: parent.width - 28
                    TextWrap.text: page.model.reviewNote
                    textFormat: Text.PlainText
                    color: page.theme.onSurface
                }
            }
            Rectangle {
                objectName: "returnedCard"
                visible: page.model.returnedReports.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? returnedColumn.implicitHeight + 24 : 0
                radius: 12
                color: OperationVisuals.tint(page.theme.error, 0.14, page.theme.surface)
                ColumnLayout {
                    id: returnedColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: "Partes devueltos para corregir"
                        textFormat: Text.PlainText
                        font.weight: Font.Black
                        color: page.theme.onSurface
                    }
                    Repeater {
                        model: page.model.returnedReports
                        delegate: ItemDelegate {
                            required property int index
                            required property var modelData
                            objectName: "returnedReport"
                            Layout.fillWidth: true
                            onClicked: page.model.openReturned(index)
                            contentItem: RowLayout {
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        TextWrap.line: modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: page.theme.onSurface
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        TextWrap.text: modelData.subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodySmall
                                        color: page.theme.onSurfaceVariant
                                    }
                                }
                                AppIcon {
                                    name: "chevron_right"
                                    color: page.theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }
            FormDropDown {
                objectName: "templateChoice"
                Layout.fillWidth: true
                model: page.model.templateChoice
            }
            FormDropDown {
                objectName: "originChoice"
                Layout.fillWidth: true
                model: page.model.originChoice
            }
            FormTextField {
                id: destination
                objectName: "destination"
                Layout.fillWidth: true
                model: page.model.destinationField
            }
            FormTextField {
                objectName: "contact"
                Layout.fillWidth: true
                model: page.model.contactField
            }
            FormTextField {
                objectName: "address"
                Layout.fillWidth: true
                model: page.model.addressField
            }
            FormTextField {
                objectName: "travelKm"
                Layout.fillWidth: true
                model: page.model.travelKmField
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            Repeater {
                id: fieldRows
                model: page.model.fields
                delegate: FormFieldView {
                    Layout.fillWidth: true
                    checkEnabled: !page.model.busy
                    attachEnabled: !page.model.busy
                    onToggled: checked => page.model.setChecked(position, checked)
                    onAttach: page.model.requestAttach(position)
                }
            }
        }
    }
}
