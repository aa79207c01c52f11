import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// An entry of the account menu: an icon of the bundled font before the text.
MenuItem {
    id: item

    property string iconName
    readonly property var theme: AppAppearance.theme

    contentItem: Row {
        spacing: 12
        leftPadding: 4

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.iconName
            size: 22
            color: item.theme.onSurfaceVariant
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            TextWrap.line: item.text
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            color: item.theme.onSurface
        }
    }

    FocusRing {
        controlRadius: 6
        inside: true
    }
}
