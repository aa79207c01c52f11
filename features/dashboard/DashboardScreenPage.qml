import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Dashboard

// The staff home's "Inicio" section; layout only: every text, figure and colour comes from
// the model.
Item {
    id: page

    required property DashboardScreen model
    readonly property var theme: AppAppearance.theme
    readonly property var labels: model.labels
    readonly property bool spinning: model.snapshot.waiting

    // The figures follow the clock: worked out again whenever the section shows again.
    onVisibleChanged: if (visible) page.model.refresh()

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.spinning
    }

    Column {
        objectName: "errorView"
        visible: !page.spinning && page.model.snapshot.showsError
        anchors.centerIn: parent
        width: parent.width - 2 * 24
        spacing: 14

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 44
            color: page.labels.failureColor
        }
        Label {
            objectName: "errorMessage"
            width: parent.width
            TextWrap.text: page.model.snapshot.failureText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TypeScale.bodyMedium
            color: page.theme.onSurface
        }
        AppButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.labels.retry
            onClicked: page.model.retry()
        }
    }

    Loader {
        objectName: "contentLoader"
        anchors.fill: parent
        active: !page.spinning && page.model.snapshot.showsContent
        sourceComponent: content
    }

    Component {
        id: content

        PullToRefreshList {
            id: list
            objectName: "dashboardList"
            readonly property real cardWidth: Math.min(width - 2 * 16, 720)
            refresher: page.model.refresher
            model: 0
            topMargin: 16
            bottomMargin: 24

            header: Column {
                id: blocks
                x: (list.width - width) / 2
                width: list.cardWidth
                spacing: 16

                OperationAnimatedEntry {
                    width: parent.width

                    Rectangle {
                        objectName: "productivityHero"
                        width: parent.width
                        height: hero.implicitHeight + 2 * 18
                        radius: 22
                        color: OperationVisuals.tint(page.theme.primary, page.theme.dark ? 0.08 : 0.018,
                                                     page.theme.surface)
                        border.width: 1
                        border.color: page.theme.outlineVariant

                        Column {
                            id: hero
                            x: 18
                            y: 18
                            width: parent.width - 36
                            spacing: 10

                            Item {
                                width: parent.width
                                height: Math.max(logo.height, tenantTexts.implicitHeight)

                                TenantLogo {
                                    id: logo
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: page.model.tenantName
                                    logoUrl: page.model.tenantLogoUrl
                                    size: 40
                                }
                                Column {
                                    id: tenantTexts
                                    x: logo.width + 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: weather.x - x - 8
                                    Label {
                                        objectName: "tenantName"
                                        width: parent.width
                                        TextWrap.line: page.model.tenantName.length > 0 ? page.model.tenantName
                                                                                : page.labels.defaultTenantName
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.pixelSize: TypeScale.titleMedium
                                        font.weight: Font.Bold
                                        color: page.theme.onSurface
                                    }
                                    Label {
                                        width: parent.width
                                        text: page.labels.workspace
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: TypeScale.bodySmall
                                        color: page.theme.onSurfaceVariant
                                    }
                                }
                                Row {
                                    id: weather
                                    objectName: "tenantWeather"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: page.model.showsWeather
                                    spacing: 4
                                    AppIcon {
                                        objectName: "weatherIcon"
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: page.model.weatherIcon
                                        size: 22
                                        color: page.theme.primary
                                    }
                                    Label {
                                        objectName: "temperature"
                                        anchors.verticalCenter: parent.verticalCenter
                                        TextWrap.line: page.model.temperature
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodyLarge
                                        font.weight: Font.Bold
                                        color: page.theme.onSurface
                                    }
                                }
                            }
                            Label {
                                objectName: "greeting"
                                width: parent.width
                                TextWrap.text: page.model.greeting
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 2
                                font.pixelSize: 28
                                font.weight: Font.ExtraBold
                                color: page.theme.onSurface
                            }
                            Label {
                                objectName: "focusLine"
                                width: parent.width
                                TextWrap.text: page.model.focusLine
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 2
                                font.pixelSize: 15
                                color: page.theme.onSurfaceVariant
                            }
                            Row {
                                objectName: "cityRow"
                                visible: page.model.city.length > 0
                                width: parent.width
                                spacing: 4
                                AppIcon {
                                    name: "location_on"
                                    size: 18
                                    color: page.theme.primary
                                }
                                Label {
                                    width: parent.width - 22
                                    TextWrap.line: page.model.city
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: TypeScale.bodyMedium
                                    color: page.theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }

                DashboardHeading {
                    objectName: "focusHeading"
                    width: parent.width
                    TextWrap.text: page.labels.focusHeading
                }

                // The figures: two cards side by side, then the compact rows in one card.
                Flow {
                    objectName: "metricsGrid"
                    width: parent.width
                    spacing: 12
                    visible: page.model.kpiCards.length > 0
                    Repeater {
                        model: page.model.kpiCards
                        OperationKpiCard {
                            required property var modelData
                            objectName: "kpiCard_" + modelData.label
                            cardWidth: (blocks.width - 12) / 2
                            label: modelData.label
                            value: modelData.value
                            caption: modelData.caption
                            icon: modelData.icon
                            color: modelData.color
                            progress: modelData.progress
                            onTapped: page.model.open(modelData.resource)
                        }
                    }
                }
                DashboardCard {
                    objectName: "metricRows"
                    visible: page.model.metricRows.length > 0
                    width: parent.width
                    padding: 4
                    spacing: 0
                    Repeater {
                        model: page.model.metricRows
                        CompactMetricRow {
                            required property var modelData
                            objectName: "metricRow_" + modelData.resource
                            width: parent.width
                            metric: modelData
                            onTapped: page.model.open(modelData.resource)
                        }
                    }
                }

                DashboardCard {
                    objectName: "loadCard"
                    visible: page.model.showsLoadCard
                    width: parent.width
                    Item {
                        width: parent.width
                        height: 36
                        Rectangle {
                            id: loadIcon
                            width: 36
                            height: 36
                            radius: 11
                            color: Qt.rgba(page.labels.insightColor.r, page.labels.insightColor.g,
                                           page.labels.insightColor.b, 0.13)
                            AppIcon {
                                anchors.centerIn: parent
                                name: "insights"
                                size: 20
                                color: page.labels.insightColor
                            }
                        }
                        Label {
                            x: loadIcon.width + 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.labels.loadTitle
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                        }
                        Label {
                            objectName: "loadCaption"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            TextWrap.line: page.model.loadCard.caption
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodySmall
                            color: page.theme.onSurfaceVariant
                        }
                    }
                    OperationBarChart {
                        objectName: "loadChart"
                        width: parent.width
                        chartData: page.model.loadCard.chart
                        semanticLabel: page.model.loadCard.accessibleName
                    }
                    Label {
                        objectName: "loadNote"
                        width: parent.width
                        TextWrap.text: page.model.loadCard.note
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyMedium
                        font.weight: page.model.loadCard.alert ? Font.DemiBold : Font.Normal
                        color: page.model.loadCard.alert ? page.model.loadCard.alertColor : page.theme.onSurfaceVariant
                    }
                }

                DashboardHeading {
                    objectName: "attentionHeading"
                    visible: page.model.priorityItems.length > 0
                    width: parent.width
                    TextWrap.text: page.labels.attentionHeading
                }
                DashboardCard {
                    objectName: "priorityQueue"
                    visible: page.model.priorityItems.length > 0
                    width: parent.width
                    padding: 4
                    spacing: 0
                    Repeater {
                        model: page.model.priorityItems
                        PriorityRow {
                            required property var modelData
                            required property int index
                            objectName: "priorityRow"
                            width: parent.width
                            entry: modelData
                            divider: index < page.model.priorityItems.length - 1
                            onTapped: page.model.open(modelData.resource)
                        }
                    }
                }

                DashboardCard {
                    objectName: "financeCard"
                    visible: page.model.showsFinance
                    width: parent.width
                    spacing: 14
                    Item {
                        width: parent.width
                        height: Math.max(financeTitle.implicitHeight, balance.implicitHeight)
                        Label {
                            id: financeTitle
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - (balance.visible ? balance.implicitWidth + 8 : 0)
                            text: page.labels.financeTitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                        }
                        Label {
                            id: balance
                            objectName: "financeBalance"
                            visible: page.model.finance.showsBalance
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            TextWrap.line: page.model.finance.balance
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyMedium
                            font.weight: Font.ExtraBold
                            color: page.model.finance.balanceColor
                        }
                    }
                    Repeater {
                        model: page.model.finance.entries
                        FinanceMetricLine {
                            required property var modelData
                            objectName: "financeLine_" + modelData.resource
                            width: parent.width
                            line: modelData
                            onTapped: page.model.open(modelData.resource)
                        }
                    }
                    Label {
                        objectName: "financeEmpty"
                        visible: page.model.finance.empty
                        width: parent.width
                        text: page.labels.financeEmpty
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: TypeScale.bodyMedium
                        color: page.theme.onSurfaceVariant
                    }
                }

                DashboardCard {
                    id: progressCard
                    objectName: "taskProgress"
                    visible: page.model.showsProgress
                    width: parent.width
                    Accessible.role: Accessible.Button
                    Accessible.name: page.labels.progressTitle + ": " + page.model.progress.percent
                    Accessible.onPressAction: page.model.open("tasks")
                    tappable: true
                    onTapped: page.model.open("tasks")
                    Item {
                        width: parent.width
                        height: 28
                        AppIcon {
                            id: progressIcon
                            anchors.verticalCenter: parent.verticalCenter
                            name: "insights"
                            size: 22
                            color: page.labels.insightColor
                        }
                        Label {
                            x: progressIcon.width + 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.labels.progressTitle
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                        }
                        Label {
                            objectName: "progressPercent"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            TextWrap.line: page.model.progress.percent
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.ExtraBold
                            color: page.theme.onSurface
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 9
                        radius: 4.5
                        color: page.theme.outlineVariant
                        Rectangle {
                            width: parent.width * Math.max(0, Math.min(1, page.model.progress.share))
                            height: parent.height
                            radius: 4.5
                            color: page.labels.progressColor
                        }
                    }
                    Label {
                        objectName: "progressLine"
                        width: parent.width
                        TextWrap.text: page.model.progress.line
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodySmall
                        color: page.theme.onSurfaceVariant
                    }
                }

                DashboardHeading {
                    objectName: "actionsHeading"
                    width: parent.width
                    TextWrap.text: page.labels.actionsHeading
                }
                Flow {
                    objectName: "quickActions"
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: page.model.quickActions
                        OperationActionCard {
                            required property var modelData
                            objectName: "quickAction_" + modelData.resource
                            cardWidth: (blocks.width - 10) / 2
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
