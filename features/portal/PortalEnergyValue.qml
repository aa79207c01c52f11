import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One labelled value of a contract: the label small above the value in a larger title style.
Column {
    id: root

    property string label
    property string value
    readonly property var theme: AppAppearance.theme

    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    spacing: 2

    Label {
        objectName: "valueLabel"
        width: root.width
        TextWrap.text: root.label
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.labelMedium
        color: root.theme.onSurfaceVariant
    }
    WholeText {
        objectName: "valueText"
        width: root.width
        text: root.value
        font.pixelSize: TypeScale.titleMedium
        color: root.theme.onSurface
    }
}
