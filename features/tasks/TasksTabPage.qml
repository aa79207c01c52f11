import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tasks

// The tasks section of the staff home; layout only.
Item {
    id: page

    required property TasksTab model
    readonly property var theme: AppAppearance.theme
    /// Where the kanban stood sideways: a reload shows the spinner in the board's place and
    /// makes the board anew, which opens there again.
    property real kanbanX: NaN

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            Item {
                id: content
                readonly property real contentWidth: Math.min(width - 2 * 16, 960)

                Column {
                    id: top
                    objectName: "tasksTop"
                    x: (content.width - width) / 2
                    y: 16
                    width: content.contentWidth
                    spacing: 10

                    OperationSectionHeader {
                        objectName: "tasksHeader"
                        width: parent.width
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                    }
                    CachedDataNotice {
                        objectName: "tasksCachedNotice"
                        visible: page.model.fromCache
                        width: parent.width
                        savedAt: page.model.cachedAt
                    }
                    Item {
                        width: parent.width
                        height: 62

                        ListView {
                            objectName: "filterChips"
                            anchors.left: parent.left
                            anchors.right: sortButton.left
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            height: 40
                            orientation: ListView.Horizontal
                            spacing: 8
                            clip: true
                            model: page.model.filterOptions
                            delegate: AppChip {
                                required property var modelData
                                objectName: "chip_" + modelData.value
                                text: modelData.label
                                selected: page.model.filter === modelData.value
                                onClicked: page.model.setFilter(modelData.value)
                            }
                        }
                        AppIconButton {
                            id: sortButton
                            objectName: "sortButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "sort"
                            text: page.model.labels.sortTooltip
                            onClicked: sortMenu.open()

                            AppMenu {
                                id: sortMenu
                                objectName: "sortMenu"
                                y: sortButton.height

                                Repeater {
                                    model: page.model.sortOptions
                                    AppMenuItem {
                                        required property var modelData
                                        objectName: "sort_" + modelData.value
                                        text: modelData.label
                                        checkable: true
                                        checked: page.model.sort === modelData.value
                                        onTriggered: page.model.setSort(modelData.value)
                                    }
                                }
                            }
                        }
                    }
                    SegmentedChoice {
                        objectName: "viewSwitch"
                        width: parent.width
                        options: page.model.viewOptions
                        selectedValue: page.model.view
                        onActivated: (value) => page.model.setView(value)
                    }
                }

                Loader {
                    objectName: "taskView"
                    anchors.top: top.bottom
                    anchors.topMargin: 12
                    anchors.bottom: parent.bottom
                    x: (content.width - width) / 2
                    width: content.contentWidth
                    sourceComponent: page.model.view === "kanban" ? kanbanView
                                   : page.model.view === "plan" ? planView : listView
                }

                Component {
                    id: listView

                    PullToRefreshList {
                        objectName: "tasksList"
                        clip: true
                        refresher: page.model.refresher
                        model: page.model.tasks
                        // Cards leaving the view are handed to the ones coming in, not made anew.
                        reuseItems: true
                        bottomMargin: 96
                        spacing: 10
                        header: Item {
                            width: ListView.view ? ListView.view.width : 0
                            height: page.model.empty ? empty.height : 0
                            OperationEmptyState {
                                id: empty
                                objectName: "tasksEmpty"
                                visible: page.model.empty
                                width: parent.width
                                icon: "task_alt"
                                title: page.model.emptyTitle
                                message: page.model.labels.emptyMessage
                            }
                        }
                        delegate: TaskCard {
                            required property var model
                            objectName: "taskCard"
                            width: ListView.view.width
                            row: model
                            green: page.model.labels.green
                            blue: page.model.labels.blue
                            onTapped: page.model.openAt(model.visibleIndex)
                            onCompleteRequested: page.model.completeAt(model.visibleIndex)
                        }
                    }
                }
                Component {
                    id: kanbanView
                    TaskKanban {
                        section: page.model
                        keptX: page.kanbanX
                        onKept: (contentX) => page.kanbanX = contentX
                    }
                }
                Component {
                    id: planView
                    TaskPlan {
                        section: page.model
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "createTaskButton"
        // Not while a reload waits: the spinner stands for the whole section then.
        visible: page.model.canCreate && page.model.snapshot.showsContent && !page.model.snapshot.waiting
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 56
        iconName: "add"
        text: page.model.labels.createLabel
        onClicked: page.model.startCreation()
    }
}
