import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tickets

// The tickets section of the staff home; layout only.
Item {
    id: page

    required property TicketsTab model

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "ticketsList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.tickets
                topMargin: 16
                bottomMargin: 24
                spacing: 10

                header: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    bottomPadding: 10

                    OperationSectionHeader {
                        objectName: "ticketsHeader"
                        width: parent.width
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                    }
                    OperationEmptyState {
                        objectName: "ticketsEmpty"
                        visible: page.model.empty
                        width: parent.width
                        icon: "confirmation_number"
                        title: page.model.labels.emptyTitle
                        message: page.model.labels.emptyMessage
                    }
                }
                delegate: TicketCard {
                    required property int index
                    required property var model
                    objectName: "ticketCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    title: model.title
                    number: model.number
                    statusLabel: model.statusLabel
                    statusColor: model.statusColor
                    showsStatus: model.showsStatus
                    priorityLabel: model.priorityLabel
                    priorityColor: model.priorityColor
                    showsPriority: model.showsPriority
                    clientName: model.clientName
                    clientColor: page.model.labels.clientColor
                    showsClient: model.showsClient
                    onTapped: page.model.openAt(index)
                }
            }
        }
    }
}
