import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Energy

// One contract's detail: its reference and four labelled lines. No actions.
Item {
    id: root

    required property EnergyContractSheet model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 400
    implicitHeight: body.implicitHeight + 2 * 20

    // A line of any length is there whole: the sheet scrolls when it does not fit.
    Flickable {
        id: sheetScroll
        objectName: "contractScroll"
        anchors.fill: parent
        contentHeight: body.implicitHeight + 2 * 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            x: 20
            y: 20
            width: sheetScroll.width - 2 * 20
            spacing: 12

            Label {
                objectName: "contractTitle"
                width: parent.width
                TextWrap.text: root.model.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleLarge
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Repeater {
                model: root.model.lines
                WholeText {
                    required property string modelData
                    objectName: "contractLine"
                    width: body.width
                    text: modelData
                    font.pixelSize: TypeScale.bodyLarge
                    color: root.theme.onSurfaceVariant
                }
            }
        }
    }
}
