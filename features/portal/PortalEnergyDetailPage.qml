import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Suministro": one contract's reference, supplier and dates; layout only.
Page {
    id: page

    required property PortalEnergyDetailScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "energyDetailAppBar"
        title: "Suministro"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    // A failure shows a plain button alone.
    AppButton {
        objectName: "retryButton"
        anchors.centerIn: parent
        visible: page.model.failed
        text: "Reintentar"
        onClicked: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "energyDetailList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed
        refresher: page.model.refresher
        model: page.model.values
        topMargin: 16
        bottomMargin: 24
        spacing: 16

        header: Item {
            width: list.width
            height: heading.implicitHeight + 8

            OperationSectionHeader {
                id: heading
                objectName: "contractHeader"
                x: (list.width - width) / 2
                width: list.cardWidth
                title: page.model.title
                subtitle: page.model.subtitle
            }
        }
        delegate: PortalEnergyValue {
            required property var model
            objectName: "energyValue"
            x: (list.width - width) / 2
            width: list.cardWidth
            label: model.label
            value: model.value
        }
    }
}
