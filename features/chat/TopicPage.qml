import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Chat

// One conversation: the messages filling the height and, below them, the composer or the line
// that posting is not allowed; layout only.
Page {
    id: page

    required property TopicScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "topicAppBar"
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
            ColumnLayout {
                spacing: 0

                PullToRefreshList {
                    id: list
                    objectName: "messagesList"
                    readonly property real rowWidth: Math.min(width - 2 * 16, 760)
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    refresher: page.model.refresher
                    model: page.model.messages
                    topMargin: 16
                    bottomMargin: 16
                    spacing: 10
                    reuseItems: true

                    header: EmptyChat {
                        objectName: "messagesEmpty"
                        x: (list.width - width) / 2
                        width: list.rowWidth
                        visible: page.model.empty
                        height: visible ? implicitHeight : 0
                        icon: "forum"
                        text: page.model.labels.noMessages
                    }
                    delegate: MessageBubble {
                        required property int index
                        required property var model
                        objectName: "messageBubble"
                        x: (list.width - width) / 2
                        width: list.rowWidth
                        accent: page.model.labels.accent
                        ownColor: page.model.labels.ownBubble
                        bodyText: model.bodyText
                        actorName: model.actorName
                        own: model.own
                        references: model.references
                        onReferencePressed: reference => page.model.openReference(index, reference)
                    }
                    Component.onCompleted: positionViewAtEnd()
                    onCountChanged: Qt.callLater(positionViewAtEnd)
                }
                Composer {
                    objectName: "composer"
                    visible: page.model.showsComposer
                    Layout.fillWidth: true
                    text: page.model.draft
                    sending: page.model.sending
                    hint: page.model.labels.composerHint
                    sendLabel: page.model.labels.send
                    onEdited: typed => page.model.draft = typed
                    onSend: page.model.send()
                }
                Label {
                    objectName: "noPermission"
                    visible: !page.model.showsComposer
                    Layout.fillWidth: true
                    Layout.margins: 16
                    text: page.model.labels.noPermission
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: TypeScale.bodyMedium
                    color: page.theme.onSurfaceVariant
                }
            }
        }
    }
}
