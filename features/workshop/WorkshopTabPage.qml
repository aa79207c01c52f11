import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Workshop

// The workshop board of the staff home: header, counters, reception, search, scope chips and
// the order cards; layout only.
Item {
    id: page

    required property WorkshopTab model
    readonly property var theme: AppAppearance.theme

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        errorMessage: page.model.labels.failed
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "workshopList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.orders
                topMargin: 16
                bottomMargin: 24
                spacing: 8

                header: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    bottomPadding: 10
                    spacing: 12

                    OperationSectionHeader {
                        objectName: "workshopHeader"
                        width: parent.width
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                    }
                    Flickable {
                        objectName: "workshopCounters"
                        width: parent.width
                        height: counterRow.height
                        contentWidth: counterRow.width
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        Row {
                            id: counterRow
                            spacing: 8

                            Repeater {
                                model: page.model.counters
                                delegate: Rectangle {
                                    required property var modelData
                                    objectName: "counter_" + modelData.scope
                                    width: Math.max(92, counterTexts.implicitWidth + 28)
                                    height: counterTexts.implicitHeight + 24
                                    radius: 16
                                    color: page.theme.cardColor
                                    border.width: 1
                                    border.color: page.theme.outlineVariant

                                    Column {
                                        id: counterTexts
                                        x: 14
                                        y: 12
                                        spacing: 4

                                        Label {
                                            TextWrap.line: modelData.label
                                            textFormat: Text.PlainText
                                            font.pixelSize: TypeScale.labelMedium
                                            color: page.theme.onSurfaceVariant
                                        }
                                        Label {
                                            objectName: "counterValue"
                                            TextWrap.line: modelData.value
                                            textFormat: Text.PlainText
                                            font.pixelSize: TypeScale.headlineSmall
                                            font.weight: Font.Black
                                            color: page.theme.onSurface
                                        }
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: page.model.changeScope(modelData.scope)
                                    }
                                }
                            }
                        }
                    }
                    AppButton {
                        objectName: "newReceptionButton"
                        width: parent.width
                        height: 48
                        visible: page.model.canCreateReception
                        iconName: "add_business"
                        text: page.model.labels.newReception
                        onClicked: page.model.newReception()
                    }
                    SearchField {
                        id: search
                        objectName: "workshopSearch"
                        width: parent.width
                        label: page.model.labels.searchHint
                        Component.onCompleted: search.input.text = page.model.searchText
                        onAccepted: page.model.submitSearch(search.input.text)
                        onCleared: page.model.submitSearch("")
                    }
                    Flickable {
                        objectName: "workshopScopes"
                        width: parent.width
                        height: chipRow.height
                        contentWidth: chipRow.width
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        Row {
                            id: chipRow
                            spacing: 8

                            Repeater {
                                model: page.model.scopes
                                delegate: AppChip {
                                    required property var modelData
                                    objectName: "scope_" + modelData.value
                                    text: modelData.label
                                    selected: modelData.value === page.model.scope
                                    onClicked: page.model.changeScope(modelData.value)
                                }
                            }
                        }
                    }
                    OperationEmptyState {
                        objectName: "workshopEmpty"
                        visible: page.model.empty
                        width: parent.width
                        icon: "build"
                        title: page.model.labels.emptyTitle
                        message: page.model.labels.emptyMessage
                    }
                }
                delegate: WorkshopOrderCard {
                    required property int index
                    required property var model
                    objectName: "orderCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    title: model.title
                    subtitle: model.subtitle
                    priorityLabel: model.priorityLabel
                    pendingParts: model.pendingParts
                    tappable: page.model.canOpenOrders
                    onTapped: page.model.openOrderAt(index)
                }
            }
        }
    }
}
