import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// One chat topic: its messages over the writing bar, which shows in every state; layout only.
Page {
    id: page

    required property PortalChatTopicScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "topicAppBar"
        title: page.model.title
        onBack: page.model.goBack()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ProgressSpinner {
                objectName: "loadingSpinner"
                anchors.centerIn: parent
                visible: page.model.loading
            }
            PortalStateView {
                objectName: "topicFailure"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                visible: page.model.failed
                icon: "forum"
                iconColor: page.theme.primary
                message: "No se pudo cargar la conversación."
                buttonLabel: "Actualizar"
                onTriggered: page.model.refresh()
            }
            PullToRefreshList {
                id: list
                objectName: "messagesList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                anchors.fill: parent
                visible: !page.model.loading && !page.model.failed
                refresher: page.model.refresher
                model: page.model.messages
                topMargin: 16
                bottomMargin: 16

                header: Item {
                    width: list.width
                    height: headerColumn.implicitHeight + 10

                    Column {
                        id: headerColumn
                        x: (list.width - width) / 2
                        width: list.cardWidth

                        OperationSectionHeader {
                            objectName: "topicHeader"
                            width: parent.width
                            title: page.model.title
                            subtitle: "Mensajes compartidos con tu equipo."
                        }
                        OperationEmptyState {
                            objectName: "topicEmpty"
                            visible: page.model.empty
                            width: parent.width
                            height: visible ? implicitHeight : 0
                            icon: "forum"
                            title: "Todavía no hay mensajes"
                            message: "Escribe el primer mensaje para iniciar la conversación."
                        }
                    }
                }
                delegate: Item {
                    required property var model
                    objectName: "messageCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    height: bubble.height + 10

                    PortalMessageBubble {
                        id: bubble
                        width: parent.width
                        own: parent.model.own
                        author: parent.model.author
                        text: parent.model.text
                    }
                }
            }
        }

        Rectangle {
            objectName: "writingBar"
            SnackBarClearance.keepClear: true
            Layout.fillWidth: true
            implicitHeight: writingRow.implicitHeight + 2 * 10
            color: page.theme.surface

            Row {
                id: writingRow
                x: (parent.width - width) / 2
                y: 10
                width: Math.min(parent.width - 2 * 16, 720)
                spacing: 8

                Rectangle {
                    id: box
                    width: parent.width - sendButton.width - parent.spacing
                    height: Math.min(Math.max(draft.contentHeight, metrics.height), 4 * metrics.height) + 2 * 12
                    radius: 24
                    color: page.theme.fieldColor
                    border.width: 1
                    border.color: draft.activeFocus ? page.theme.fieldFocusedBorderColor : page.theme.fieldBorderColor

                    FontMetrics {
                        id: metrics
                        font: draft.font
                    }
                    Flickable {
                        id: scroller
                        x: 16
                        y: 12
                        width: box.width - 2 * 16
                        height: box.height - 2 * 12
                        contentWidth: width
                        contentHeight: draft.contentHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        interactive: contentHeight > height

                        TextEdit {
                            id: draft
                            objectName: "draftField"
                            width: scroller.width
                            TextWrap.text: page.model.draft
                            textFormat: TextEdit.PlainText
                            inputMethodHints: Qt.ImhNone
                            font.family: page.theme.fontFamily
                            font.pixelSize: TypeScale.bodyLarge
                            color: page.theme.onSurface
                            selectionColor: page.theme.primary
                            selectedTextColor: page.theme.onPrimary
                            Accessible.name: "Escribe un mensaje"
                            onTextChanged: page.model.draft = text
                            onCursorRectangleChanged: {
                                if (cursorRectangle.y < scroller.contentY)
                                    scroller.contentY = cursorRectangle.y
                                else if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                                    scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height
                            }
                        }
                        Text {
                            visible: draft.length === 0 && draft.preeditText.length === 0
                            width: scroller.width
                            text: "Escribe un mensaje"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: draft.font
                            color: page.theme.onSurfaceVariant
                        }
                    }
                }
                AppIconButton {
                    id: sendButton
                    objectName: "sendButton"
                    anchors.bottom: box.bottom
                    iconName: page.model.sending ? "" : "send"
                    text: "Enviar"
                    color: page.theme.primary
                    enabled: !page.model.sending
                    onClicked: page.model.send()

                    ProgressSpinner {
                        objectName: "sendSpinner"
                        anchors.centerIn: parent
                        visible: page.model.sending
                        width: 20
                        height: 20
                        strokeWidth: 2
                    }
                }
            }
        }
    }
}
