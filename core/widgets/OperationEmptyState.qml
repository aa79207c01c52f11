import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The empty-state card of a section: the icon on a tinted rounded square, the title and the
// message, centred.
Item {
    id: root

    property string icon
    property string title
    property string message
    readonly property var theme: AppAppearance.theme

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 64 + 40
    Layout.fillWidth: true

    Column {
        id: column
        x: 24
        y: 64
        width: parent.width - 2 * 24

        Rectangle {
            objectName: "emptyIconSquare"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 58
            height: 58
            radius: 18
            color: Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b, 0.10)

            AppIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 28
                color: root.theme.primary
            }
        }
        Item { width: 1; height: 16 }
        Label {
            objectName: "emptyTitle"
            width: parent.width
            TextWrap.text: root.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TypeScale.titleMedium
            font.weight: 800
            color: root.theme.onSurface
        }
        Item { width: 1; height: 6 }
        Label {
            objectName: "emptyMessage"
            width: parent.width
            TextWrap.text: root.message
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
    }
}
