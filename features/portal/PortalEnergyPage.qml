import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Mis suministros": the client's energy contracts; layout only.
Page {
    id: page

    required property PortalEnergyScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "energyAppBar"
        title: "Mis suministros"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    // A failure shows no text of its own.
    AppButton {
        objectName: "retryButton"
        anchors.centerIn: parent
        visible: page.model.failed
        iconName: "refresh"
        text: "Reintentar"
        onClicked: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "energyList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed
        refresher: page.model.refresher
        model: page.model.contracts
        topMargin: 16
        bottomMargin: 24
        spacing: 10

        header: Item {
            width: list.width
            height: column.implicitHeight + 10

            Column {
                id: column
                x: (list.width - width) / 2
                width: list.cardWidth
                spacing: 24

                OperationSectionHeader {
                    objectName: "energyHeader"
                    width: parent.width
                    title: "Mis suministros"
                    subtitle: "Consulta el estado y las fechas de tus contratos."
                }
                Label {
                    objectName: "energyEmpty"
                    width: parent.width
                    visible: page.model.empty
                    text: "No tienes suministros vinculados."
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: TypeScale.bodyLarge
                    color: page.theme.onSurfaceVariant
                }
            }
        }
        delegate: PortalListCard {
            required property int index
            required property var model
            objectName: "energyCard"
            x: (list.width - width) / 2
            width: list.cardWidth
            icon: "bolt"
            title: model.title
            subtitle: model.subtitle
            onTapped: page.model.openAt(index)
        }
    }
}
