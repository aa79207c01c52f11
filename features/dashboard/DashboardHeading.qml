import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation

// One of the dashboard's three headings.
Label {
    readonly property var theme: AppAppearance.theme

    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: 20
    font.weight: 700
    font.letterSpacing: 0
    lineHeight: 1.2
    color: theme.onSurface
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
