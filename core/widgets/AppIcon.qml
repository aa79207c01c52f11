import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A Material icon by its name ("save", "refresh" …), drawn from the bundled icon font.
Text {
    property string name
    property real size: 24

    width: size
    height: size
    TextWrap.line: name
    textFormat: Text.PlainText
    font.family: AppAppearance.theme.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
