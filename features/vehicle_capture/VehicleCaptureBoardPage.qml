import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// The vehicle-capture board of the staff home: header, summary, search, view switch and the
// kanban or the table; layout only.
Item {
    id: page

    required property VehicleCaptureScreen model
    readonly property var theme: AppAppearance.theme

    component SummaryCard: Rectangle {
        id: summaryCard
        property string icon
        property string value
        property string label
        width: 116
        height: summaryTexts.implicitHeight + 24
        radius: 16
        color: page.theme.cardColor
        border.width: 1
        border.color: page.theme.outlineVariant

        Column {
            id: summaryTexts
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 4

            AppIcon {
                name: summaryCard.icon
                size: 20
                color: page.theme.primary
            }
            Label {
                objectName: "summaryValue"
                width: parent.width
                TextWrap.line: summaryCard.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.headlineSmall
                font.weight: Font.Black
                color: page.theme.onSurface
            }
            Label {
                width: parent.width
                TextWrap.line: summaryCard.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.labelMedium
                color: page.theme.onSurfaceVariant
            }
        }
    }

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        errorMessage: page.model.labels.failed
        onRetry: page.model.retry()

        content: Component {
            ColumnLayout {
                id: body
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 16
                    spacing: 12

                    OperationSectionHeader {
                        objectName: "captureHeader"
                        Layout.fillWidth: true
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                        trailing: page.model.canCreate ? addButton : null
                    }
                    Flickable {
                        objectName: "captureSummary"
                        Layout.fillWidth: true
                        Layout.preferredHeight: summaryRow.height
                        contentWidth: summaryRow.width
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        Row {
                            id: summaryRow
                            spacing: 8

                            SummaryCard {
                                objectName: "summaryVisible"
                                icon: "directions_car"
                                value: page.model.visibleCount
                                label: page.model.labels.visible
                            }
                            SummaryCard {
                                objectName: "summaryActive"
                                icon: "bolt"
                                value: page.model.activeCount
                                label: page.model.labels.active
                            }
                            SummaryCard {
                                objectName: "summaryNew"
                                icon: "fiber_new"
                                value: page.model.newCount
                                label: page.model.labels.fresh
                            }
                        }
                    }
                    SearchField {
                        id: search
                        objectName: "captureSearch"
                        Layout.fillWidth: true
                        label: page.model.labels.searchHint
                        Component.onCompleted: search.input.text = page.model.searchText
                        onAccepted: page.model.submitSearch(search.input.text)
                        onCleared: page.model.submitSearch("")
                    }
                    SegmentedChoice {
                        objectName: "captureViewSwitch"
                        Layout.fillWidth: true
                        options: page.model.viewOptions
                        selectedValue: page.model.viewMode
                        onActivated: value => page.model.setViewMode(value)
                    }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sourceComponent: page.model.viewMode === "tabla" ? tableView : kanbanView
                }
            }
        }
    }

    Component {
        id: addButton
        AppIconButton {
            objectName: "captureAdd"
            iconName: "add"
            text: page.model.labels.add
            color: page.theme.onPrimary
            background: Rectangle {
                radius: width / 2
                color: page.theme.primary
            }
            onClicked: page.model.add()
        }
    }

    Component {
        id: kanbanView
        Item {
            // With no columns the row is empty, but it still reloads when pulled down.
            PullToRefreshList {
                objectName: "captureKanbanEmpty"
                anchors.fill: parent
                visible: board.count === 0
                refresher: page.model.refresher
                model: 0
            }
            ListView {
                id: board
                objectName: "captureKanban"
                anchors.fill: parent
                visible: count > 0
                orientation: ListView.Horizontal
                model: page.model.columns
                spacing: 12
                leftMargin: 16
                rightMargin: 16
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true

                delegate: Rectangle {
                    id: column
                    required property string value
                    required property string title
                    required property string countText
                    required property var cards
                    objectName: "kanbanColumn_" + value
                    width: 280
                    height: board.height - 16 - sideways.reserve
                    radius: 18
                    color: VehicleCapturePalette.faded(page.theme.onSurface, 0.03)
                    border.width: 1
                    border.color: page.theme.outlineVariant

                    readonly property color stateColor: VehicleCapturePalette.stateColor(value, page.theme.primary)

                    Rectangle {
                        id: head
                        width: parent.width
                        height: 48
                        radius: 18
                        color: VehicleCapturePalette.faded(column.stateColor, VehicleCapturePalette.headOpacity)

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 10
                            spacing: 8

                            Label {
                                objectName: "columnTitle"
                                Layout.fillWidth: true
                                TextWrap.line: column.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: TypeScale.titleMedium
                                font.weight: Font.Bold
                                color: page.theme.onSurface
                            }
                            Rectangle {
                                Layout.preferredWidth: Math.max(26, badge.implicitWidth + 12)
                                Layout.preferredHeight: 26
                                radius: 13
                                color: column.stateColor

                                Label {
                                    id: badge
                                    objectName: "columnCount"
                                    anchors.centerIn: parent
                                    TextWrap.line: column.countText
                                    textFormat: Text.PlainText
                                    font.pixelSize: TypeScale.labelMedium
                                    font.weight: Font.Bold
                                    color: "white"
                                }
                            }
                        }
                    }
                    PullToRefreshList {
                        objectName: "columnCards"
                        anchors.top: head.bottom
                        anchors.topMargin: 10
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 10
                        width: parent.width
                        spacing: 8
                        refresher: page.model.refresher
                        model: column.cards
                        emptyState: Component {
                            Label {
                                objectName: "columnEmpty"
                                width: 280
                                height: 48
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: page.model.labels.columnEmpty
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.bodyMedium
                                color: page.theme.onSurfaceVariant
                            }
                        }
                        delegate: VehicleCard {
                            required property var model
                            x: 10
                            width: 260
                            title: model.title
                            subtitle: model.subtitle
                            tag: model.tag
                            state: model.state
                            light: model.light
                            salesperson: model.salesperson
                            tappable: page.model.canOpen
                            onTapped: page.model.openCapture(model.captureId)
                        }
                    }
                }
            }
            SidewaysScroll {
                id: sideways
                flickable: board
            }
        }
    }

    Component {
        id: tableView
        PullToRefreshList {
            id: table
            objectName: "captureTable"
            readonly property real cardWidth: Math.min(width - 2 * 16, 720)
            refresher: page.model.refresher
            model: page.model.rows
            bottomMargin: 24
            spacing: 8
            emptyState: Component {
                Item {
                    width: table.width
                    height: empty.implicitHeight + 16

                    OperationEmptyState {
                        id: empty
                        objectName: "captureEmpty"
                        x: (table.width - width) / 2
                        width: table.cardWidth
                        icon: "directions_car"
                        title: page.model.labels.emptyTitle
                        message: page.model.labels.emptyMessage
                    }
                }
            }
            delegate: VehicleCard {
                required property var model
                x: (table.width - width) / 2
                width: table.cardWidth
                title: model.title
                subtitle: model.subtitle
                tag: model.tag
                state: model.state
                light: model.light
                salesperson: model.salesperson
                tappable: page.model.canOpen
                onTapped: page.model.openCapture(model.captureId)
            }
        }
    }
}
