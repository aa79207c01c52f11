import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Mis tickets": the client's tickets and "Nuevo ticket"; layout only.
Page {
    id: page

    required property PortalTicketsScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "ticketsAppBar"
        title: "Mis tickets"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalStateView {
        objectName: "ticketsFailure"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.failed
        icon: "cloud_off"
        iconColor: page.theme.error
        message: page.model.errorMessage
        buttonLabel: "Reintentar"
        onTriggered: page.model.refresh()
    }

    // The empty view stands alone: no header, nothing to pull.
    PortalStateView {
        objectName: "ticketsEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.empty
        icon: "mark_email_read"
        iconColor: page.theme.primary
        message: "No tienes tickets abiertos ni cerrados todavía."
        buttonLabel: "Actualizar"
        onTriggered: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "ticketsList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed && !page.model.empty
        refresher: page.model.refresher
        model: page.model.tickets
        topMargin: 16
        bottomMargin: 96 // room for the floating button
        spacing: 10

        header: Item {
            width: list.width
            height: heading.implicitHeight + 10

            OperationSectionHeader {
                id: heading
                objectName: "ticketsHeader"
                x: (list.width - width) / 2
                width: list.cardWidth
                title: "Mis tickets"
                subtitle: "Consulta el estado de tus solicitudes de soporte."
            }
        }
        delegate: PortalTicketCard {
            required property int index
            required property var model
            objectName: "ticketCard"
            x: (list.width - width) / 2
            width: list.cardWidth
            title: model.title
            summary: model.summary
            onTapped: page.model.openAt(index)
        }
    }

    AppButton {
        objectName: "newTicketButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        implicitHeight: 56
        iconName: "add"
        text: "Nuevo ticket"
        onClicked: page.model.newTicket()
    }
}
