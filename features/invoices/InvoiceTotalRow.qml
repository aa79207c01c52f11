import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A label and a value at the two ends of a row; the emphasised row shows the label extra-bold
// and the value in green at size 18.
RowLayout {
    id: root

    property string label
    property string value
    property bool emphasised: false
    readonly property var theme: AppAppearance.theme

    spacing: 12

    Label {
        Layout.fillWidth: true
        TextWrap.line: root.label
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.bodyLarge
        font.weight: root.emphasised ? Font.ExtraBold : Font.Normal
        color: root.theme.onSurface
    }
    Label {
        objectName: "totalValue"
        TextWrap.line: root.value
        textFormat: Text.PlainText
        font.pixelSize: root.emphasised ? 18 : TypeScale.bodyLarge
        font.weight: Font.ExtraBold
        color: root.emphasised ? "#4CA878" : root.theme.onSurface
    }
}
