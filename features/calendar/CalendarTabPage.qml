import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Calendar

// The agenda section of the staff home; layout only.
Item {
    id: page

    required property CalendarTab model

    MobileAsyncView {
        id: body
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "calendarList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.events
                topMargin: 16
                // Room for the floating button.
                bottomMargin: 96
                spacing: 10

                header: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    bottomPadding: 10

                    OperationSectionHeader {
                        objectName: "calendarHeader"
                        width: parent.width
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                    }
                    OperationEmptyState {
                        objectName: "calendarEmpty"
                        visible: page.model.empty
                        width: parent.width
                        icon: "calendar_month"
                        title: page.model.labels.emptyTitle
                        message: page.model.labels.emptyMessage
                    }
                }
                delegate: CalendarEventCard {
                    required property int index
                    required property var model
                    objectName: "calendarCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    title: model.title
                    dateText: model.dateText
                    kindLabel: model.kindLabel
                    kindColor: model.kindColor
                    kindIcon: model.kindIcon
                    urgencyLabel: model.urgencyLabel
                    urgencyColor: model.urgencyColor
                    opens: model.opens
                    onTapped: page.model.openAt(index)
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "newEventButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: page.model.canCreate && page.model.snapshot.showsContent && !page.model.snapshot.waiting
        iconName: "add"
        text: page.model.labels.createLabel
        onClicked: page.model.create()
    }
}
