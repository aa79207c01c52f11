import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Detalle del ticket": the ticket's header, its conversation and the reply bar; layout only.
Page {
    id: page

    required property PortalTicketDetailScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "detailAppBar"
        title: "Detalle del ticket"
        onBack: page.model.goBack()

        AppIconButton {
            objectName: "refreshAction"
            iconName: "refresh"
            text: "Actualizar"
            color: page.theme.onSurface
            onClicked: page.model.refresh()
        }
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalStateView {
        objectName: "detailFailure"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.failed
        icon: "error"
        iconColor: page.theme.error
        message: page.model.errorMessage
        buttonLabel: "Reintentar"
        onTriggered: page.model.refresh()
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed
        spacing: 0

        PullToRefreshList {
            id: list
            objectName: "conversationList"
            readonly property real cardWidth: Math.min(width - 2 * 16, 720)
            Layout.fillWidth: true
            Layout.fillHeight: true
            refresher: page.model.refresher
            model: page.model.messages
            topMargin: 16
            bottomMargin: 16
            spacing: 12

            header: Item {
                width: list.width
                height: headerCard.height + 12

                ElevatedSurface {
                    id: headerCard
                    objectName: "ticketHeader"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    height: headerColumn.implicitHeight + 2 * 16
                    radius: page.theme.cardRadius
                    color: page.theme.cardColor
                    elevation: page.theme.cardElevation
                    shadowColor: page.theme.cardShadowColor

                    Column {
                        id: headerColumn
                        x: 16
                        y: 16
                        width: parent.width - 2 * 16
                        spacing: 12

                        OperationSectionHeader {
                            objectName: "ticketHeading"
                            width: parent.width
                            title: page.model.title
                            subtitle: page.model.subtitle
                        }
                        Label {
                            text: "Conversación"
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.DemiBold
                            color: page.theme.onSurface
                        }
                    }
                }
            }
            delegate: PortalMessageBubble {
                required property var model
                objectName: "messageCard"
                x: (list.width - width) / 2
                width: list.cardWidth
                own: model.own
                author: model.author
                text: model.text
                actionable: true
            }
        }

        Rectangle {
            objectName: "replyBar"
            visible: page.model.canReply
            Layout.fillWidth: true
            implicitHeight: replyRow.implicitHeight + 2 * 10
            color: page.theme.surface

            Row {
                id: replyRow
                x: (parent.width - width) / 2
                y: 10
                width: Math.min(parent.width - 2 * 16, 720)
                spacing: 8

                FormTextField {
                    objectName: "replyField"
                    width: parent.width - sendButton.width - parent.spacing
                    model: page.model.reply
                }
                AppIconButton {
                    id: sendButton
                    objectName: "sendButton"
                    y: 6
                    iconName: "send"
                    text: "Enviar"
                    color: page.theme.onPrimary
                    enabled: !page.model.replying
                    background: Rectangle {
                        radius: width / 2
                        color: page.theme.primary
                        opacity: sendButton.enabled ? 1 : 0.38
                    }
                    onClicked: page.model.send()
                }
            }
        }
    }
}
