import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One section of the drawer: its icon and title, highlighted with a bold title while selected.
T.AbstractButton {
    id: tile

    required property var uid
    required property string title
    required property string glyph
    required property bool selected
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: 52
    text: title
    Accessible.name: title
    Accessible.role: Accessible.Button
    Accessible.selectable: true
    Accessible.selected: selected
    onClicked: tapped()
    // Enter and Return work it as Space does.
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()

    background: Rectangle {
        radius: height / 2
        color: tile.selected ? tile.theme.navigationIndicatorColor
             : tile.down ? Qt.rgba(tile.theme.onSurface.r, tile.theme.onSurface.g, tile.theme.onSurface.b, 0.08)
             : tile.hovered ? Qt.rgba(tile.theme.onSurface.r, tile.theme.onSurface.g, tile.theme.onSurface.b, 0.04)
             : "transparent"
    }

    contentItem: Row {
        leftPadding: 16
        spacing: 14

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: tile.glyph
            size: 22
            color: tile.selected ? tile.theme.primary : tile.theme.onSurfaceVariant
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: tile.width - 16 - 22 - 14 - 16
            TextWrap.line: tile.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: TypeScale.bodyLarge
            font.weight: tile.selected ? Font.Bold : Font.Normal
            color: tile.selected ? tile.theme.primary : tile.theme.onSurface
        }
    }

    FocusRing {
        controlRadius: tile.height / 2
    }
}
