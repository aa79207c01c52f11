import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A card of the order screen: its icon and title, then what the screen puts inside.
ElevatedSurface {
    id: root

    property string title
    property string icon
    default property alias content: body.data
    readonly property var theme: AppAppearance.theme

    implicitHeight: column.implicitHeight + 2 * 16
    radius: 18
    color: theme.cardColor
    elevation: theme.cardElevation
    shadowColor: theme.cardShadowColor

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Row {
            spacing: 10

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.icon
                size: 22
                color: root.theme.primary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: root.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
        }
        Column {
            id: body
            width: parent.width
            spacing: 10
        }
    }
}
