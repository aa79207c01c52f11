import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A small bar chart, 154 high: each datum in an equal slot with its value above and its label
// below a bar as high as its value's share of the largest value (the scale never below 1).
Item {
    id: root

    /// `OperationChartDatum`s (or objects with label, value and color), in order.
    property var chartData: []
    /// What a screen reader says for the whole chart.
    property string semanticLabel
    readonly property var shares: OperationVisuals.barShares(chartData)
    readonly property var theme: AppAppearance.theme

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: 154
    Accessible.role: Accessible.Chart
    Accessible.name: semanticLabel

    Row {
        anchors.fill: parent

        Repeater {
            id: slots
            model: root.chartData

            delegate: Item {
                id: slot
                required property var modelData
                required property int index
                objectName: "chartSlot" + index
                width: root.width / Math.max(1, slots.count)
                height: root.height

                Label {
                    id: figure
                    objectName: "chartValue"
                    x: 5
                    width: parent.width - 10
                    TextWrap.line: String(slot.modelData.value)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: TypeScale.labelLarge
                    font.weight: 800
                    color: root.theme.onSurface
                    Accessible.ignored: true
                }
                Item {
                    id: area
                    objectName: "chartBarArea"
                    x: 5
                    y: figure.height + 7
                    width: parent.width - 10
                    height: parent.height - figure.height - 7 - 8 - name.height

                    Rectangle {
                        objectName: "chartBar"
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width * 0.62
                        height: parent.height * (root.shares[slot.index] || 0)
                        radius: 10
                        color: slot.modelData.color
                    }
                }
                Label {
                    id: name
                    objectName: "chartLabel"
                    x: 5
                    anchors.bottom: parent.bottom
                    width: parent.width - 10
                    TextWrap.line: slot.modelData.label
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: TypeScale.bodySmall
                    font.weight: 600
                    color: root.theme.onSurfaceVariant
                    Accessible.ignored: true
                }
            }
        }
    }
}
