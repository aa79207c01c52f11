import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Records

// The responses to one web form, each opening its detail; layout only.
Page {
    id: page

    required property FormSubmissionsScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "submissionsAppBar"
        title: page.model.title
        onBack: page.model.goBack()
    }

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            Item {
                // The empty state cannot be pulled.
                OperationEmptyState {
                    objectName: "submissionsEmpty"
                    visible: page.model.empty
                    anchors.top: parent.top
                    width: parent.width
                    icon: "assignment"
                    title: page.model.labels.emptyTitle
                    message: page.model.labels.emptyMessage
                }
                PullToRefreshList {
                    id: list
                    objectName: "submissionsList"
                    visible: !page.model.empty
                    anchors.fill: parent
                    readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                    refresher: page.model.refresher
                    model: page.model.rows
                    topMargin: 16
                    bottomMargin: 24
                    spacing: 10

                    header: Item {
                        width: list.width
                        height: heading.implicitHeight + 10

                        OperationSectionHeader {
                            id: heading
                            x: (list.width - width) / 2
                            width: list.cardWidth
                            title: page.model.title
                            subtitle: page.model.labels.subtitle
                        }
                    }
                    delegate: SubmissionCard {
                        required property int index
                        required property var model
                        objectName: "submissionCard"
                        x: (list.width - width) / 2
                        width: list.cardWidth
                        title: model.title
                        subtitle: model.subtitle
                        iconColor: page.model.iconColor
                        onTapped: page.model.openAt(index)
                    }
                }
            }
        }
    }
}
