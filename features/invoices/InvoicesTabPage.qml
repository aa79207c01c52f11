import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Invoices

// The invoices section of the staff home; layout only.
Item {
    id: page

    required property InvoicesTab model

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        errorMessage: page.model.labels.failure
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "invoicesList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.invoices
                topMargin: 16
                // Room for the floating button.
                bottomMargin: 96
                spacing: 10

                header: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    bottomPadding: 10
                    spacing: 12

                    OperationSectionHeader {
                        objectName: "invoicesHeader"
                        width: parent.width
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                    }
                    SearchField {
                        objectName: "invoicesSearch"
                        width: parent.width
                        label: page.model.labels.searchLabel
                        text: page.model.searchText
                        onEdited: (text) => page.model.setSearchText(text)
                        onCleared: page.model.clearSearch()
                    }
                    ChoiceChips {
                        objectName: "invoicesFilter"
                        width: parent.width
                        options: page.model.filterOptions
                        selectedValues: [page.model.filterKey]
                        onActivated: (value) => page.model.selectFilter(value)
                    }
                    OperationEmptyState {
                        objectName: "invoicesEmpty"
                        visible: page.model.empty
                        width: parent.width
                        icon: "receipt"
                        title: page.model.emptyTitle
                        message: page.model.emptyMessage
                    }
                }
                delegate: InvoiceCard {
                    required property int index
                    required property var model
                    objectName: "invoiceCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    title: model.title
                    subtitle: model.subtitle
                    amount: model.amount
                    statusColor: model.statusColor
                    onTapped: page.model.openAt(index)
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "newDraftButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: page.model.canWrite
        iconName: "add"
        text: page.model.labels.newLabel
        onClicked: page.model.create()
    }
}
