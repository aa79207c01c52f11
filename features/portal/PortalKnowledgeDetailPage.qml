import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// One shared page: its heading, summary, text and numbered steps; layout only.
Page {
    id: page

    required property PortalKnowledgeDetailScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "knowledgeDetailAppBar"
        title: "Conocimiento"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalStateView {
        objectName: "knowledgeDetailState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.failed
        icon: "menu_book"
        iconColor: page.theme.primary
        message: "No se pudo abrir esta página."
        buttonLabel: "Actualizar"
        onTriggered: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "knowledgeDetailList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed
        refresher: page.model.refresher
        model: page.model.steps
        topMargin: 16
        bottomMargin: 24
        spacing: 12

        header: Item {
            width: list.width
            height: blocks.implicitHeight + 12

            Column {
                id: blocks
                x: (list.width - width) / 2
                width: list.cardWidth
                spacing: 12

                OperationSectionHeader {
                    objectName: "pageHeader"
                    width: parent.width
                    title: page.model.title
                    subtitle: page.model.subtitle
                }
                Label {
                    objectName: "pageSummary"
                    width: parent.width
                    visible: text.length > 0
                    TextWrap.text: page.model.summary
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyLarge
                    font.weight: Font.Medium
                    color: page.theme.onSurface
                }
                TextEdit {
                    objectName: "pageContent"
                    width: parent.width
                    visible: text.length > 0
                    readOnly: true
                    selectByMouse: true
                    TextWrap.text: page.model.content
                    textFormat: TextEdit.PlainText
                    font.family: page.theme.fontFamily
                    font.pixelSize: TypeScale.bodyMedium
                    color: page.theme.onSurface
                    selectionColor: page.theme.primary
                    selectedTextColor: page.theme.onPrimary
                }
                Label {
                    objectName: "stepsHeading"
                    visible: list.count > 0
                    text: "Pasos"
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: page.theme.onSurface
                }
            }
        }
        delegate: PortalKnowledgeStep {
            required property var model
            objectName: "knowledgeStep"
            x: (list.width - width) / 2
            width: list.cardWidth
            number: model.number
            title: model.title
            body: model.body
        }
    }
}
