import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One of the dashboard's three headings, given its text by `TextWrap.text` (which also sets how
// it wraps).
Label {
    readonly property var theme: AppAppearance.theme

    textFormat: Text.PlainText
    font.pixelSize: 20
    font.weight: 700
    font.letterSpacing: 0
    lineHeight: 1.2
    color: theme.onSurface
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
