import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Presupuesto": one budget, its lines, its terms and, while it awaits the client, the
// decision; layout only.
Page {
    id: page

    required property PortalBudgetDetailScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "budgetAppBar"
        title: "Presupuesto"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalStateView {
        objectName: "budgetState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.failed
        icon: "request_quote"
        iconColor: page.theme.primary
        message: "No se pudo abrir el presupuesto."
        buttonLabel: "Actualizar"
        onTriggered: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "budgetDetailList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed
        refresher: page.model.refresher
        model: page.model.lines
        topMargin: 16
        bottomMargin: 24
        spacing: 8

        header: Item {
            width: list.width
            height: top.implicitHeight + 8

            Column {
                id: top
                x: (list.width - width) / 2
                width: list.cardWidth
                spacing: 12

                OperationSectionHeader {
                    objectName: "budgetHeader"
                    width: parent.width
                    title: page.model.title
                    subtitle: page.model.subtitle
                }
                Label {
                    objectName: "budgetValidUntil"
                    width: parent.width
                    visible: text.length > 0
                    TextWrap.text: page.model.validUntil
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyMedium
                    color: page.theme.onSurfaceVariant
                }
                Label {
                    objectName: "budgetDescription"
                    width: parent.width
                    visible: text.length > 0
                    TextWrap.text: page.model.description
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyMedium
                    color: page.theme.onSurface
                }
                Label {
                    text: "Conceptos"
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: page.theme.onSurface
                }
            }
        }
        delegate: PortalBudgetLine {
            required property var model
            objectName: "budgetLine"
            x: (list.width - width) / 2
            width: list.cardWidth
            title: model.title
            quantity: model.quantity
            total: model.total
        }
        footer: Item {
            width: list.width
            height: bottom.implicitHeight + 16

            Column {
                id: bottom
                x: (list.width - width) / 2
                y: 16
                width: list.cardWidth
                spacing: 12

                Label {
                    visible: page.model.footerTerms.length > 0
                    text: "Condiciones"
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: page.theme.onSurface
                }
                Label {
                    objectName: "budgetTerms"
                    width: parent.width
                    visible: text.length > 0
                    TextWrap.text: page.model.footerTerms
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyMedium
                    color: page.theme.onSurfaceVariant
                }
                Label {
                    visible: page.model.decisionVisible
                    text: "Decisión"
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: page.theme.onSurface
                }
                RowLayout {
                    objectName: "decisionButtons"
                    width: parent.width
                    visible: page.model.decisionVisible
                    spacing: 12

                    AppButton {
                        objectName: "rejectButton"
                        Layout.fillWidth: true
                        outlined: true
                        enabled: !page.model.deciding
                        text: "Rechazar"
                        onClicked: page.model.reject()
                    }
                    AppButton {
                        objectName: "acceptButton"
                        Layout.fillWidth: true
                        enabled: !page.model.deciding
                        text: "Aceptar"
                        onClicked: page.model.accept()
                    }
                }
            }
        }
    }
}
