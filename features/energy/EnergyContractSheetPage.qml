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

    Column {
        id: body
        x: 20
        y: 20
        width: parent.width - 2 * 20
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
            Label {
                required property string modelData
                objectName: "contractLine"
                width: body.width
                TextWrap.text: modelData
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyLarge
                color: root.theme.onSurfaceVariant
            }
        }
    }
}
