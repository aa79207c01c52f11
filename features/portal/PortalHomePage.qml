import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Mi portal": the client user's home; layout only.
Page {
    id: page

    required property PortalHomeScreen model
    readonly property var theme: AppAppearance.theme

    component OutlinedButton: AppButton {
        outlined: true
        Layout.fillWidth: true
    }

    component BarAction: AppIconButton {
        color: page.theme.onSurface
    }

    background: null

    header: ToolBar {
        objectName: "portalAppBar"
        height: page.theme.appBarHeight
        Material.elevation: 0
        background: Rectangle { color: page.theme.appBarBackground }

        Label {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: actions.left
            anchors.verticalCenter: parent.verticalCenter
            text: "Mi portal"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: page.theme.appBarTitleSize
            font.weight: page.theme.appBarTitleWeight
            color: page.theme.onSurface
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter

            BarAction {
                objectName: "refreshAction"
                iconName: "refresh"
                text: "Actualizar"
                onClicked: page.model.refresh()
            }
            BarAction {
                objectName: "signOutAction"
                iconName: "logout"
                text: "Cerrar sesión"
                onClicked: page.model.signOut()
            }
        }
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalLoadError {
        objectName: "loadError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !page.model.loading && page.model.failed
        message: page.model.errorMessage
        onRetry: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "portalContent"
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed
        refresher: page.model.refresher
        model: visible ? 1 : 0

        delegate: Item {
            width: list.width
            height: content.implicitHeight + 2 * 16

            ColumnLayout {
                id: content
                width: Math.min(list.width - 32, 720)
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16
                spacing: 12

                OperationSectionHeader {
                    title: page.model.greeting
                    subtitle: page.model.subtitle
                }
                PortalSummaryCard {
                    objectName: "openTicketsCard"
                    label: "Tickets abiertos"
                    value: page.model.openTickets
                    icon: "confirmation_number"
                    enabled: page.model.canOpenTickets
                    onTapped: page.model.openTicketsScreen()
                }
                PortalSummaryCard {
                    objectName: "answeredTicketsCard"
                    label: "Respondidos por el equipo"
                    value: page.model.answeredTickets
                    icon: "mark_email_read"
                    enabled: page.model.canOpenTickets
                    onTapped: page.model.openTicketsScreen()
                }
                PortalSummaryCard {
                    objectName: "upcomingMeetingsCard"
                    label: "Próximas reuniones"
                    value: page.model.upcomingMeetings
                    icon: "event"
                    enabled: page.model.canOpenMeetings
                    onTapped: page.model.openMeetingsScreen()
                }
                Item { implicitHeight: 4 }
                AppButton {
                    objectName: "ticketsButton"
                    Layout.fillWidth: true
                    text: "Ver mis tickets"
                    iconName: "confirmation_number"
                    enabled: page.model.canOpenTickets
                    onClicked: page.model.openTicketsScreen()
                }
                OutlinedButton {
                    objectName: "meetingsButton"
                    text: "Ver próximas reuniones"
                    enabled: page.model.canOpenMeetings
                    onClicked: page.model.openMeetingsScreen()
                }
                OutlinedButton {
                    objectName: "chatButton"
                    text: "Abrir conversaciones"
                    enabled: page.model.canOpenChat
                    onClicked: page.model.openChatScreen()
                }
                OutlinedButton {
                    objectName: "energyButton"
                    text: "Ver mis suministros"
                    enabled: page.model.canOpenEnergy
                    onClicked: page.model.openEnergyScreen()
                }
                OutlinedButton {
                    objectName: "budgetsButton"
                    text: "Ver mis presupuestos"
                    enabled: page.model.canOpenBudgets
                    onClicked: page.model.openBudgetsScreen()
                }
                OutlinedButton {
                    objectName: "knowledgeButton"
                    text: "Ver conocimiento compartido"
                    enabled: page.model.canOpenKnowledge
                    onClicked: page.model.openKnowledgeScreen()
                }
                AppButton {
                    objectName: "reloadButton"
                    Layout.alignment: Qt.AlignHCenter
                    filled: false
                    text: "Actualizar datos"
                    iconName: "refresh"
                    onClicked: page.model.refresh()
                }
            }
        }
    }
}
