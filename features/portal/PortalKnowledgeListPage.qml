import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Conocimiento": the pages the staff shared with the client; layout only.
Page {
    id: page

    required property PortalKnowledgeScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "knowledgeAppBar"
        title: "Conocimiento"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalStateView {
        objectName: "knowledgeState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.failed || page.model.empty
        icon: "menu_book"
        iconColor: page.theme.primary
        message: page.model.failed ? page.model.errorMessage
                                   : "Tu equipo todavía no ha compartido conocimiento contigo."
        buttonLabel: "Actualizar"
        onTriggered: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "knowledgeList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed && !page.model.empty
        refresher: page.model.refresher
        model: page.model.pages
        topMargin: 16
        bottomMargin: 24
        spacing: 10

        header: Item {
            width: list.width
            height: heading.implicitHeight + 10

            OperationSectionHeader {
                id: heading
                objectName: "knowledgeHeader"
                x: (list.width - width) / 2
                width: list.cardWidth
                title: "Conocimiento"
                subtitle: "Guías y recursos compartidos por tu equipo."
            }
        }
        delegate: PortalListCard {
            required property int index
            required property var model
            objectName: "knowledgeCard"
            x: (list.width - width) / 2
            width: list.cardWidth
            icon: "menu_book"
            title: model.title
            titleLines: 2
            // Summary, book and article share one cap of three lines.
            subtitle: model.lines
            subtitleLines: 3
            onTapped: page.model.openAt(index)
        }
    }
}
