import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Finance

// "Métricas del periodo": one bar per list the user reads, then the operating balance.
ElevatedSurface {
    id: card

    required property FinanceDashboard model
    readonly property var theme: AppAppearance.theme

    height: column.implicitHeight + 2 * 16
    radius: theme.cardRadius
    color: theme.cardColor
    elevation: theme.cardElevation
    shadowColor: theme.cardShadowColor

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 2 * 16
        spacing: 14

        Label {
            width: parent.width
            text: card.model.labels.metricsTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.titleMedium
            font.weight: Font.ExtraBold
            color: card.theme.onSurface
        }
        Repeater {
            model: card.model.bars
            Column {
                id: bar
                required property var modelData
                objectName: "financeBar_" + modelData.label
                readonly property real share: modelData.share
                width: column.width
                spacing: 6

                Item {
                    width: parent.width
                    height: Math.max(barLabel.implicitHeight, barMoney.implicitHeight)
                    Label {
                        id: barLabel
                        width: barMoney.x - 8
                        TextWrap.line: bar.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: TypeScale.bodyMedium
                        font.weight: Font.Bold
                        color: card.theme.onSurface
                    }
                    Label {
                        id: barMoney
                        objectName: "financeBarMoney"
                        anchors.right: parent.right
                        TextWrap.line: bar.modelData.money
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyMedium
                        font.weight: Font.ExtraBold
                        color: card.theme.onSurface
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 10
                    radius: 6
                    color: Qt.rgba(bar.modelData.color.r, bar.modelData.color.g, bar.modelData.color.b, 0.12)
                    Rectangle {
                        objectName: "financeBarFill"
                        visible: bar.share > 0
                        width: parent.width * bar.share
                        height: parent.height
                        radius: 6
                        color: bar.modelData.color
                    }
                }
            }
        }
        Label {
            objectName: "financeBalance"
            visible: card.model.showsBalance
            width: parent.width
            TextWrap.text: card.model.labels.balanceLabel + card.model.balanceText
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            font.weight: Font.ExtraBold
            color: card.model.balanceColor
        }
    }
}
