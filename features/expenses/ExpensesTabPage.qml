import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Expenses

// The expenses section of the staff home; layout only.
Item {
    id: page

    required property ExpensesTab model

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        errorMessage: page.model.labels.failure
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "expensesList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.expenses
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
                        objectName: "expensesHeader"
                        width: parent.width
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                    }
                    SearchField {
                        objectName: "expensesSearch"
                        width: parent.width
                        label: page.model.labels.searchLabel
                        text: page.model.searchText
                        onEdited: (text) => page.model.setSearchText(text)
                        onCleared: page.model.clearSearch()
                    }
                    ChoiceChips {
                        objectName: "expensesFilter"
                        width: parent.width
                        visible: page.model.filterOptions.length > 0
                        options: page.model.filterOptions
                        selectedValues: [page.model.filterKey]
                        onActivated: (value) => page.model.selectFilter(value)
                    }
                    OperationEmptyState {
                        objectName: "expensesEmpty"
                        visible: page.model.empty
                        width: parent.width
                        icon: "payments"
                        title: page.model.emptyTitle
                        message: page.model.emptyMessage
                    }
                }
                delegate: ExpenseCard {
                    required property int index
                    required property string title
                    required property string subtitle
                    required property string amount
                    objectName: "expenseCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    titleText: title
                    subtitleText: subtitle
                    amountText: amount
                    accent: page.model.labels.accent
                    deletable: page.model.canDelete
                    deleteLabel: page.model.labels.deleteLabel
                    onTapped: page.model.openAt(index)
                    onDeleteRequested: page.model.deleteAt(index)
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "newExpenseButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: page.model.canCreate
        iconName: "add"
        text: page.model.labels.newLabel
        onClicked: page.model.create()
    }
}
