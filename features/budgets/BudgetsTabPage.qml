import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Budgets

// The budgets section of the staff home; layout only.
Item {
    id: page

    required property BudgetsTab model

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        errorMessage: page.model.labels.failure
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "budgetsList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.budgets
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
                        objectName: "budgetsHeader"
                        width: parent.width
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                    }
                    CachedDataNotice {
                        objectName: "cachedNotice"
                        visible: page.model.fromCache
                        width: parent.width
                        savedAt: page.model.savedAt
                    }
                    SearchField {
                        objectName: "budgetsSearch"
                        width: parent.width
                        label: page.model.labels.searchLabel
                        text: page.model.searchText
                        onEdited: (text) => page.model.setSearchText(text)
                        onCleared: page.model.clearSearch()
                    }
                    ChoiceChips {
                        objectName: "budgetsFilter"
                        width: parent.width
                        options: page.model.filterOptions
                        selectedValues: [page.model.filterKey]
                        onActivated: (value) => page.model.selectFilter(value)
                    }
                    OperationEmptyState {
                        objectName: "budgetsEmpty"
                        visible: page.model.empty
                        width: parent.width
                        icon: "request_quote"
                        title: page.model.emptyTitle
                        message: page.model.emptyMessage
                    }
                }
                delegate: BudgetCard {
                    required property int index
                    required property var model
                    objectName: "budgetCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    title: model.title
                    pillLabel: model.pillLabel
                    pillColor: model.pillColor
                    statusColor: model.statusColor
                    contactName: model.contactName
                    contactColor: page.model.labels.contactColor
                    validUntil: model.validUntil
                    dateColor: page.model.labels.dateColor
                    total: model.total
                    totalColor: page.model.labels.totalColor
                    onTapped: page.model.openAt(index)
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "newBudgetButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: page.model.canWrite
        enabled: page.model.canCreate
        iconName: "add"
        text: page.model.labels.newLabel
        onClicked: page.model.create()
    }
}
