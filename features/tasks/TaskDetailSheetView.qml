import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tasks

// The detail of one task: chips, title, description, the information card, labels, the
// local state of a pending creation and, when allowed, "Editar" and "Completar".
Item {
    id: sheet

    required property TaskDetailSheet model
    readonly property var theme: AppAppearance.theme

    implicitHeight: Window.height > 0 ? Window.height * 0.88 : 600

    Flickable {
        id: body
        anchors.top: parent.top
        anchors.bottom: actions.visible ? actions.top : parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: 20
            y: 12
            width: body.width - 40
            spacing: 16

            Flow {
                width: parent.width
                spacing: 8

                AppChip {
                    objectName: "statusChip"
                    text: sheet.model.statusLabel
                    iconName: sheet.model.done ? "done" : "pending"
                    selected: false
                }
                AppChip {
                    objectName: "priorityChip"
                    text: sheet.model.priorityText
                    iconName: "flag"
                }
                AppChip {
                    text: "Tarea"
                    iconName: "task_alt"
                }
            }
            Label {
                objectName: "detailTitle"
                width: parent.width
                TextWrap.text: sheet.model.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.headlineSmall
                font.weight: Font.Bold
                color: sheet.theme.onSurface
            }
            WholeText {
                objectName: "detailDescription"
                visible: sheet.model.description.length > 0
                width: parent.width
                text: sheet.model.description
                font.pixelSize: TypeScale.bodyLarge
                color: sheet.theme.onSurfaceVariant
            }
            Rectangle {
                objectName: "infoCard"
                width: parent.width
                height: rows.implicitHeight
                radius: 16
                color: sheet.theme.cardColor
                border.width: 1
                border.color: sheet.theme.outlineVariant

                Column {
                    id: rows
                    width: parent.width

                    Repeater {
                        model: sheet.model.infoRows

                        Item {
                            required property var modelData
                            required property int index
                            width: rows.width
                            height: 60

                            Rectangle {
                                visible: parent.index > 0
                                width: parent.width
                                height: 1
                                color: sheet.theme.dividerColor
                            }
                            AppIcon {
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                name: parent.modelData.icon
                                color: sheet.theme.primary
                            }
                            Column {
                                x: 56
                                width: parent.width - 72
                                anchors.verticalCenter: parent.verticalCenter

                                Label {
                                    TextWrap.line: modelData.title
                                    textFormat: Text.PlainText
                                    font.pixelSize: TypeScale.labelMedium
                                    color: sheet.theme.onSurfaceVariant
                                }
                                Label {
                                    objectName: "infoValue"
                                    width: parent.width
                                    TextWrap.line: modelData.value
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: TypeScale.bodyLarge
                                    color: sheet.theme.onSurface
                                }
                            }
                        }
                    }
                }
            }
            Label {
                visible: sheet.model.labelNames.length > 0
                text: "Etiquetas"
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: sheet.theme.onSurface
            }
            Flow {
                visible: sheet.model.labelNames.length > 0
                width: parent.width
                spacing: 8
                Repeater {
                    model: sheet.model.labelNames
                    AppChip {
                        required property string modelData
                        text: modelData
                    }
                }
            }
            Rectangle {
                objectName: "localStateCard"
                visible: sheet.model.pending
                width: parent.width
                height: stateText.implicitHeight + 28
                radius: 14
                color: sheet.model.needsReview ? Qt.rgba(sheet.theme.error.r, sheet.theme.error.g, sheet.theme.error.b, 0.14)
                                               : sheet.theme.chipColor

                Label {
                    id: stateText
                    x: 14
                    y: 14
                    width: parent.width - 28
                    TextWrap.text: sheet.model.localStateText
                    textFormat: Text.PlainText
                    color: sheet.model.needsReview ? sheet.theme.error : sheet.theme.onSurface
                }
            }
        }
    }

    Row {
        id: actions
        objectName: "detailActions"
        SnackBarClearance.keepClear: true
        visible: sheet.model.showsActions
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: 20
        width: parent.width - 40
        spacing: 12

        AppButton {
            objectName: "editButton"
            width: (parent.width - parent.spacing) / 3
            outlined: true
            enabled: !sheet.model.busy
            iconName: "edit"
            text: "Editar"
            onClicked: sheet.model.edit()
        }
        AppButton {
            objectName: "completeButton"
            width: (parent.width - parent.spacing) * 2 / 3
            enabled: !sheet.model.busy
            spinning: sheet.model.busy
            iconName: "done"
            text: sheet.model.busy ? "Completando..." : "Completar"
            onClicked: sheet.model.complete()
        }
    }
}
