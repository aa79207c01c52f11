import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tasks

// The plan: one card per visible task with the share of its planned time that has passed.
PullToRefreshList {
    id: root

    required property TasksTab section

    objectName: "tasksPlan"
    clip: true
    refresher: section.refresher
    model: section.tasks
    bottomMargin: 96
    spacing: 10
    delegate: PlanTaskCard {
        required property var model
        objectName: "planCard"
        width: ListView.view.width
        row: model
        onTapped: root.section.openAt(model.visibleIndex)
    }
}
