import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The outlined box of a form field with its label in the top; the border and the label take
// the focus colour while the field has the focus and the error colour while it fails.
Rectangle {
    id: frame

    property string label
    property bool focused
    property bool failed
    /// Room kept free at the label's right (for a field's trailing icon).
    property real labelEndMargin: 16
    /// The colour of the label, and of a field's icons.
    readonly property color accentColor: failed ? theme.error
                                       : focused ? theme.fieldFocusedBorderColor
                                       : theme.onSurfaceVariant
    readonly property var theme: AppAppearance.theme

    radius: theme.fieldRadius
    color: theme.fieldColor
    border.width: focused ? theme.fieldFocusedBorderWidth : 1
    border.color: failed ? theme.error : focused ? theme.fieldFocusedBorderColor : theme.fieldBorderColor

    Text {
        objectName: "label"
        x: 16
        y: 8
        width: frame.width - x - frame.labelEndMargin
        TextWrap.line: frame.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: frame.theme.fontFamily
        font.pixelSize: TypeScale.bodySmall
        color: frame.accentColor
    }
}
