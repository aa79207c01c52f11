import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One row of the time clock's lists: the icon in the information blue, a title and a subtitle.
FichadorCard {
    id: root

    property string title
    property string subtitle
    property string icon
    property color iconColor
    padding: 12

    RowLayout {
        width: parent.width
        spacing: 12

        AppIcon {
            Layout.alignment: Qt.AlignVCenter
            name: root.icon
            size: 22
            color: root.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "entryTitle"
                Layout.fillWidth: true
                TextWrap.text: root.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyLarge
                font.weight: Font.DemiBold
                color: root.theme.onSurface
            }
            // An incident's details, however long, are read here and nowhere else.
            WholeText {
                objectName: "entrySubtitle"
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
    }
}
