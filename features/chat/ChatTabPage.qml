import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Chat

// The chat section of the staff home: its channels; layout only.
Item {
    id: page

    required property ChatTab model

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "channelsList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.channels
                topMargin: 16
                bottomMargin: 24
                spacing: 10

                header: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    bottomPadding: 10

                    OperationSectionHeader {
                        objectName: "chatHeader"
                        width: parent.width
                        title: page.model.labels.title
                        subtitle: page.model.labels.subtitle
                    }
                    EmptyChat {
                        objectName: "channelsEmpty"
                        visible: page.model.empty
                        width: parent.width
                        icon: "forum"
                        text: page.model.labels.noChannels
                    }
                }
                delegate: ChatEntryCard {
                    required property int index
                    required property var model
                    objectName: "channelCard"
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
