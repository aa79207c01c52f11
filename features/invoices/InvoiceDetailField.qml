import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A label in a small style above its value in a larger one.
Column {
    id: root

    property string label
    property string value
    readonly property var theme: AppAppearance.theme

    spacing: 2

    Label {
        width: root.width
        TextWrap.line: root.label
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.labelMedium
        color: root.theme.onSurfaceVariant
    }
    WholeText {
        objectName: "fieldValue"
        width: root.width
        text: root.value
        font.pixelSize: TypeScale.bodyLarge
        color: root.theme.onSurface
    }
}
