import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One line of a budget: the concept, the quantity times the unit price, and the line's total in
// bold at the right.
Item {
    id: root

    property string title
    property string quantity
    property string total
    readonly property var theme: AppAppearance.theme

    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    implicitHeight: surface.height

    ElevatedSurface {
        id: surface
        width: root.width
        height: Math.max(texts.implicitHeight, amount.implicitHeight) + 2 * 12
        radius: root.theme.cardRadius
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        Column {
            id: texts
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: amount.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Label {
                objectName: "lineTitle"
                width: parent.width
                TextWrap.text: root.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyLarge
                color: root.theme.onSurface
            }
            Label {
                objectName: "lineQuantity"
                width: parent.width
                TextWrap.text: root.quantity
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        Label {
            id: amount
            objectName: "lineTotal"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            TextWrap.line: root.total
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
    }
}
