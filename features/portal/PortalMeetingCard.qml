import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One meeting: its title in bold, when it is, and its place and description when it has them;
// a tap opens its sheet.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string when
    property string location
    property string description
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: surface.height
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    ElevatedSurface {
        id: surface
        width: root.width
        height: texts.implicitHeight + 2 * 16
        radius: 12
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.onPressAction: root.tapped()

        Column {
            id: texts
            x: 16
            y: 16
            width: parent.width - 2 * 16
            spacing: 4

            Label {
                objectName: "meetingTitle"
                width: parent.width
                TextWrap.text: root.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
                Accessible.ignored: true
            }
            Label {
                objectName: "meetingWhen"
                width: parent.width
                TextWrap.text: root.when
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.primary
                Accessible.ignored: true
            }
            Label {
                objectName: "meetingLocation"
                width: parent.width
                visible: text.length > 0
                TextWrap.text: root.location
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
                Accessible.ignored: true
            }
            Label {
                objectName: "meetingDescription"
                width: parent.width
                visible: text.length > 0
                TextWrap.text: root.description
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
                Accessible.ignored: true
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.theme.primary
            opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
        }
        MouseArea {
            id: tap
            objectName: "meetingTapArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tapped()
        }
        FocusRing {
            shown: root.KeyFocus.visual
            inside: true
            controlRadius: parent.radius !== undefined ? parent.radius : 0
        }
    }
}
