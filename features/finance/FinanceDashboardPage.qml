import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Finance

// The staff home's "Finanzas" section; layout only: texts, figures, colours and the grid's
// columns come from the model.
Item {
    id: page

    required property FinanceDashboard model
    readonly property var theme: AppAppearance.theme
    readonly property var labels: model.labels

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        retryIcon: true
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "financeList"
                refresher: page.model.refresher
                model: 0
                topMargin: 16
                bottomMargin: 24

                header: Column {
                    id: blocks
                    x: 16
                    width: list.width - 2 * 16
                    spacing: 16

                    OperationSectionHeader {
                        objectName: "financeHeader"
                        width: parent.width
                        title: page.labels.title
                        subtitle: page.labels.subtitle
                    }

                    Grid {
                        id: grid
                        objectName: "financeGrid"
                        width: parent.width
                        columns: page.model.columnsFor(width)
                        spacing: 12
                        readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
                        readonly property real cellHeight: cellWidth / page.model.cellRatio(columns)
                        Repeater {
                            model: page.model.kpiCards
                            OperationKpiCard {
                                required property var modelData
                                objectName: "financeKpi_" + modelData.resource
                                cardWidth: grid.cellWidth
                                cellHeight: grid.cellHeight
                                label: modelData.label
                                value: modelData.value
                                caption: modelData.caption
                                icon: modelData.icon
                                color: modelData.color
                                onTapped: page.model.open(modelData.resource)
                            }
                        }
                    }

                    FinanceMetricsCard {
                        objectName: "financeMetrics"
                        visible: page.model.showsMetrics
                        width: parent.width
                        model: page.model
                    }

                    Label {
                        objectName: "shortcutsHeading"
                        width: parent.width
                        text: page.labels.shortcutsHeading
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: TypeScale.titleLarge
                        font.weight: Font.ExtraBold
                        color: page.theme.onSurface
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Column {
                        objectName: "financeShortcuts"
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: page.model.shortcuts
                            OperationActionCard {
                                required property var modelData
                                objectName: "financeShortcut_" + modelData.resource
                                cardWidth: parent.width
                                title: modelData.title
                                subtitle: modelData.subtitle
                                icon: modelData.icon
                                color: modelData.color
                                onTapped: page.model.open(modelData.resource)
                            }
                        }
                    }
                }
                delegate: Item {}
            }
        }
    }
}
