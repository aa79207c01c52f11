import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A card with an icon, a title and a subtitle that opens to show its children.
FichadorCard {
    id: root

    property string title
    property string subtitle
    property string icon
    property color iconColor
    property bool expanded: false
    /// What the card shows when open.
    property alias bodyData: body.data

    RowLayout {
        width: parent.width
        spacing: 12

        AppIcon {
            name: root.icon
            size: 24
            color: root.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "expandableTitle"
                Layout.fillWidth: true
                TextWrap.text: root.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.DemiBold
                color: root.theme.onSurface
            }
            Label {
                objectName: "expandableSubtitle"
                Layout.fillWidth: true
                TextWrap.text: root.subtitle
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        AppIcon {
            name: root.expanded ? "expand_less" : "expand_more"
            size: 24
            color: root.theme.onSurfaceVariant
        }
        TapHandler {
            objectName: "expandTap"
            onTapped: root.expanded = !root.expanded
        }
    }
    Column {
        id: body
        objectName: "expandableBody"
        width: parent.width
        spacing: 6
        visible: root.expanded
    }
}
