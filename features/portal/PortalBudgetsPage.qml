import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Mis presupuestos": the budgets linked to the client; layout only.
Page {
    id: page

    required property PortalBudgetsScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "budgetsAppBar"
        title: "Mis presupuestos"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalStateView {
        objectName: "budgetsState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.failed || page.model.empty
        icon: "request_quote"
        iconColor: page.theme.primary
        message: page.model.failed ? "No se pudieron cargar tus presupuestos."
                                   : "No tienes presupuestos vinculados todavía."
        buttonLabel: "Actualizar"
        onTriggered: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "budgetsList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed && !page.model.empty
        refresher: page.model.refresher
        model: page.model.budgets
        topMargin: 16
        bottomMargin: 24
        spacing: 10

        header: Item {
            width: list.width
            height: heading.implicitHeight + 10

            OperationSectionHeader {
                id: heading
                objectName: "budgetsHeader"
                x: (list.width - width) / 2
                width: list.cardWidth
                title: "Mis presupuestos"
                subtitle: "Consulta propuestas y decisiones pendientes."
            }
        }
        delegate: PortalListCard {
            required property int index
            required property var model
            objectName: "budgetCard"
            x: (list.width - width) / 2
            width: list.cardWidth
            icon: "request_quote"
            title: model.title
            subtitle: model.subtitle
            onTapped: page.model.openAt(index)
        }
    }
}
