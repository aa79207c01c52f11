import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Records

// The activity linked to a contact: the create buttons, then up to three rows per group;
// layout only.
Rectangle {
    id: root

    required property EntityActivity model
    readonly property var theme: AppAppearance.theme
    readonly property color accent: "#72B7D3"

    visible: model.shown
    implicitHeight: visible ? content.implicitHeight + 2 * 16 : 0
    radius: 20
    color: theme.cardColor
    border.width: 1
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.55)

    ProgressSpinner {
        objectName: "activitySpinner"
        anchors.centerIn: parent
        visible: root.model.loading
    }

    Column {
        id: content
        x: 16
        y: 16
        width: parent.width - 2 * 16
        spacing: 12
        visible: !root.model.loading

        Row {
            spacing: 10

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "timeline"
                size: 22
                color: root.accent
            }
            Label {
                objectName: "activityTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "Actividad vinculada"
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.accent
            }
        }
        Flow {
            visible: root.model.canCreateTask || root.model.canCreateNote
            width: parent.width
            spacing: 8

            AppButton {
                objectName: "newTaskButton"
                visible: root.model.canCreateTask
                outlined: true
                iconName: "add_task"
                text: "Nueva tarea"
                onClicked: root.model.createTask()
            }
            AppButton {
                objectName: "newNoteButton"
                visible: root.model.canCreateNote
                outlined: true
                iconName: "note_add"
                text: "Nueva nota"
                onClicked: root.model.createNote()
            }
        }
        Label {
            objectName: "noActivity"
            visible: !root.model.hasActivity
            width: parent.width
            text: "Todavía no hay actividad vinculada."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
        Repeater {
            model: root.model.groups

            Column {
                id: group
                required property var modelData
                required property int index
                width: content.width
                spacing: 4

                Row {
                    spacing: 8

                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: group.modelData.icon
                        size: 18
                        color: group.modelData.accent
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        TextWrap.line: group.modelData.header
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.titleMedium
                        font.weight: Font.Bold
                        color: group.modelData.accent
                    }
                }
                Repeater {
                    model: group.modelData.rows

                    Item {
                        id: line
                        required property var modelData
                        required property int index
                        width: group.width
                        height: 36

                        Label {
                            anchors.left: parent.left
                            anchors.leftMargin: 26
                            anchors.right: chevron.left
                            anchors.verticalCenter: parent.verticalCenter
                            TextWrap.line: line.modelData.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: TypeScale.bodyMedium
                            color: root.theme.onSurface
                        }
                        AppIcon {
                            id: chevron
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron_right"
                            size: 20
                            color: group.modelData.accent
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: line.modelData.opens
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: root.model.openRow(group.index, line.index)
                        }
                    }
                }
                Label {
                    visible: group.modelData.more.length > 0
                    leftPadding: 26
                    TextWrap.line: group.modelData.more
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodySmall
                    color: root.theme.onSurfaceVariant
                }
            }
        }
    }
}
