import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Conversaciones": the chat topics shared with the client; layout only.
Page {
    id: page

    required property PortalChatScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "chatAppBar"
        title: "Conversaciones"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalStateView {
        objectName: "chatState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.failed || page.model.empty
        icon: "forum"
        iconColor: page.theme.primary
        message: page.model.failed ? "No se pudieron cargar las conversaciones."
                                   : "No tienes conversaciones compartidas por el equipo."
        buttonLabel: "Actualizar"
        onTriggered: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "topicsList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed && !page.model.empty
        refresher: page.model.refresher
        model: page.model.topics
        topMargin: 16
        bottomMargin: 24
        spacing: 10

        header: Item {
            width: list.width
            height: heading.implicitHeight + 10

            OperationSectionHeader {
                id: heading
                objectName: "topicsHeader"
                x: (list.width - width) / 2
                width: list.cardWidth
                title: "Conversaciones"
                subtitle: "Mantén el contexto con el equipo desde el portal."
            }
        }
        delegate: PortalChatTopicCard {
            id: card
            required property int index
            required property var model
            objectName: "topicCard"
            x: (list.width - width) / 2
            width: list.cardWidth
            title: card.model.title
            preview: card.model.preview
            onTapped: page.model.openAt(card.index)
        }
    }
}
