import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Energy

// The section of an energy-contracts module; layout only.
Item {
    id: page

    required property EnergyContractsScreen model
    readonly property var theme: AppAppearance.theme

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "energyList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.contracts
                topMargin: 16
                bottomMargin: 24
                spacing: 10

                header: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    bottomPadding: 10

                    OperationSectionHeader {
                        objectName: "energyHeader"
                        width: parent.width
                        title: page.model.title
                        subtitle: page.model.subtitle
                    }
                    Label {
                        objectName: "energyEmpty"
                        visible: page.model.empty
                        width: parent.width
                        topPadding: 32
                        horizontalAlignment: Text.AlignHCenter
                        TextWrap.text: page.model.emptyText
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyLarge
                        color: page.theme.onSurfaceVariant
                    }
                }
                delegate: EnergyContractCard {
                    required property int index
                    required title
                    required subtitle
                    required blocked
                    objectName: "energyCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    onTapped: page.model.openAt(index)
                }
            }
        }
    }
}
