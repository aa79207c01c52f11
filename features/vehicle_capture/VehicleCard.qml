import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// One capture: vehicle and traffic light, plate and owner, the state tag and the salesperson.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: root.tappable
    KeyFocus.onActivated: root.tapped()

    property string title
    property string subtitle
    property string tag
    property string state
    property string light
    property string salesperson
    property bool tappable
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height

    // Placed by hand, not by layouts: a layout sizes its items only at its next polish, and a
    // card that grows after the list placed it (its title wrapping onto a second line) makes
    // Qt 6.4's list take it away and make it again without end.
    ElevatedSurface {
        id: card
        width: root.width
        height: foot.y + foot.height + 14
        radius: 16
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        Label {
            id: title
            objectName: "cardTitle"
            x: 14
            y: 14
            width: light.x - 8 - x
            TextWrap.text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: TypeScale.titleMedium
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        Rectangle {
            id: light
            objectName: "cardLight"
            x: card.width - 14 - width
            y: 18
            width: 11
            height: 11
            radius: 5.5
            color: VehicleCapturePalette.lightColor(root.light, root.theme.outline)
        }
        Label {
            id: subtitle
            objectName: "cardSubtitle"
            x: 14
            y: Math.max(title.y + title.height, light.y + light.height) + 6
            width: card.width - 28
            TextWrap.line: root.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: TypeScale.bodySmall
            color: root.theme.onSurfaceVariant
        }
        Item {
            id: foot
            x: 14
            y: subtitle.y + subtitle.height + 6
            width: card.width - 28
            height: Math.max(tag.visible ? tag.height : 0, salesperson.visible ? salesperson.height : 0)

            VehicleTag {
                id: tag
                objectName: "cardTag"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, foot.width * 0.6)
                visible: root.tag.length > 0
                text: root.tag
                tint: VehicleCapturePalette.stateColor(root.state, root.theme.primary)
            }
            Label {
                id: salesperson
                objectName: "cardSalesperson"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, foot.width * 0.4)
                visible: root.salesperson.length > 0
                TextWrap.line: root.salesperson
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.labelSmall
                color: root.theme.onSurfaceVariant
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.tappable
            cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.tapped()
        }
        FocusRing {
            shown: root.KeyFocus.visual
            inside: true
            controlRadius: parent.radius !== undefined ? parent.radius : 0
        }
    }
}
