import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One label and value of a section. The value's phone numbers, e-mail and web addresses open
// when tapped; an address has a button that opens it on the map.
Column {
    id: root

    /// The `detailField` shown.
    property var field
    readonly property var theme: AppAppearance.theme

    signal openMap(url link)

    spacing: 2

    Item {
        width: root.width
        height: Math.max(fieldLabel.implicitHeight, mapButton.visible ? 32 : 0)

        Label {
            id: fieldLabel
            objectName: "fieldLabel"
            anchors.left: parent.left
            anchors.right: mapButton.visible ? mapButton.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            TextWrap.text: root.field.label
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.labelMedium
            font.weight: Font.DemiBold
            color: root.theme.onSurfaceVariant
        }
        AppIconButton {
            id: mapButton
            objectName: "mapButton"
            visible: root.field.opensMap
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 32
            implicitHeight: 32
            iconName: "map"
            iconSize: 20
            color: root.theme.primary
            text: "Abrir en el mapa"
            onClicked: root.openMap(root.field.mapLink)
        }
    }
    ActionableText {
        objectName: "fieldValue"
        width: root.width
        text: root.field.value
        font.pixelSize: TypeScale.bodyMedium
        color: root.theme.onSurface
    }
}
