import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One step of a shared page: its number in a small circle, its title and, when it has one, its
// body under it.
Item {
    id: root

    property int number
    property string title
    property string body
    readonly property var theme: AppAppearance.theme

    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    implicitHeight: Math.max(circle.height, texts.implicitHeight)

    Rectangle {
        id: circle
        width: 28
        height: 28
        radius: 14
        color: root.theme.primary

        Label {
            anchors.centerIn: parent
            TextWrap.line: String(root.number)
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.labelLarge
            font.weight: Font.Bold
            color: root.theme.onPrimary
        }
    }
    Column {
        id: texts
        anchors.left: circle.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        spacing: 4

        Label {
            objectName: "stepTitle"
            width: parent.width
            topPadding: 4
            TextWrap.text: root.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleMedium
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        Label {
            objectName: "stepBody"
            width: parent.width
            visible: text.length > 0
            TextWrap.text: root.body
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
    }
}
