import QtQuick
import QtQuick.Controls.Material

// A tool tip whose text is shown as typed: the toolkit's own (and the attached `ToolTip.text`)
// reads a "<" in it as markup. Declared inside the control it explains; shown while that is
// hovered, with the control's own text unless given another.
ToolTip {
    id: control

    text: parent && parent.text !== undefined ? parent.text : ""
    visible: parent && parent.hovered === true && text.length > 0

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        wrapMode: Text.Wrap
        color: control.Material.foreground
    }
}
