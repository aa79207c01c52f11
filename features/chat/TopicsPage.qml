import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Chat

// The topics of one channel, with "Nuevo tema" when a topic may be opened; layout only.
Page {
    id: page

    required property TopicsScreen model

    background: null
    header: ScreenAppBar {
        objectName: "topicsAppBar"
        title: page.model.title
        onBack: page.model.goBack()

        AppIconButton {
            objectName: "createTopicButton"
            visible: page.model.canCreateTopic
            iconName: "add_comment"
            text: page.model.labels.newTopic
            onClicked: page.model.createTopic()
        }
    }

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "topicsList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.topics
                topMargin: 16
                bottomMargin: 24
                spacing: 10

                header: EmptyChat {
                    objectName: "topicsEmpty"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    visible: page.model.empty
                    height: visible ? implicitHeight : 0
                    icon: "topic"
                    text: page.model.labels.noTopics
                }
                delegate: ChatEntryCard {
                    required property int index
                    required property var model
                    objectName: "topicCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    icon: model.icon
                    title: model.title
                    subtitle: model.subtitle
                    countText: model.countText
                    showsCount: model.showsCount
                    accent: page.model.labels.accent
                    onTapped: page.model.openAt(index)
                }
            }
        }
    }
}
