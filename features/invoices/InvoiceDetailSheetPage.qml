import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Invoices

// An invoice's detail in a bottom sheet, 86 % of the height: a spinner while it loads,
// "Reintentar" alone when it failed, then the chips, the action, the fields, the lines and the
// totals. Layout only.
Item {
    id: root

    required property InvoiceDetailSheet model
    readonly property var theme: AppAppearance.theme
    readonly property bool loaded: root.model.snapshot.showsContent

    implicitWidth: 400
    implicitHeight: Window.height > 0 ? Window.height * 0.86 : 600

    ProgressSpinner {
        objectName: "detailSpinner"
        anchors.centerIn: parent
        visible: root.model.snapshot.showsSpinner
    }

    AppButton {
        objectName: "detailRetry"
        anchors.centerIn: parent
        visible: root.model.snapshot.showsError
        iconName: "refresh"
        text: "Reintentar"
        onClicked: root.model.retry()
    }

    Flickable {
        anchors.fill: parent
        visible: root.loaded
        contentHeight: body.implicitHeight + 2 * 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            x: 20
            y: 20
            width: parent.width - 2 * 20
            spacing: 12

            Label {
                objectName: "detailHeading"
                Layout.fillWidth: true
                TextWrap.text: root.model.heading
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleLarge
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8

                InvoiceChip {
                    objectName: "kindChip"
                    label: root.model.kindLabel
                    tone: root.model.statusColor
                }
                InvoiceChip {
                    objectName: "fiscalChip"
                    visible: root.model.fiscalLabel.length > 0
                    label: root.model.fiscalLabel
                    tone: root.model.statusColor
                }
            }
            AppButton {
                objectName: "detailAction"
                Layout.fillWidth: true
                visible: root.model.action.length > 0
                outlined: true
                iconName: root.model.actionIcon
                text: root.model.actionLabel
                enabled: !root.model.busy
                onClicked: root.model.runAction()
            }
            Repeater {
                model: root.model.fields

                delegate: InvoiceDetailField {
                    required property var modelData
                    objectName: "detailField"
                    Layout.fillWidth: true
                    label: modelData.label
                    value: modelData.value
                }
            }
            Label {
                Layout.topMargin: 4
                text: "Líneas"
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "noLines"
                visible: root.model.lines.count === 0
                text: "Sin líneas detalladas."
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
            Repeater {
                model: root.model.lines

                delegate: RowLayout {
                    required property string title
                    required property string subtitle
                    required property string total
                    objectName: "detailLine"
                    Layout.fillWidth: true
                    spacing: 12

                    Column {
                        Layout.fillWidth: true
                        spacing: 2

                        Label {
                            width: parent.width
                            TextWrap.text: title
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyLarge
                            color: root.theme.onSurface
                        }
                        Label {
                            width: parent.width
                            TextWrap.line: subtitle
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodySmall
                            color: root.theme.onSurfaceVariant
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignTop
                        TextWrap.line: total
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyMedium
                        font.weight: Font.Bold
                        color: root.theme.onSurface
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: root.theme.dividerColor
            }
            InvoiceTotalRow {
                objectName: "subtotalRow"
                Layout.fillWidth: true
                label: "Base imponible"
                value: root.model.subtotal
            }
            InvoiceTotalRow {
                objectName: "taxRow"
                Layout.fillWidth: true
                label: "IVA"
                value: root.model.tax
            }
            InvoiceTotalRow {
                objectName: "totalRow"
                Layout.fillWidth: true
                label: "Total"
                value: root.model.total
                emphasised: true
            }
        }
    }
}
