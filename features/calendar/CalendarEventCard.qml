import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One agenda item: the kind's icon on a tinted square, the kind and urgency pills, the title,
// the date line and, when it opens its record, a chevron in the kind's colour.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: root.opens
    KeyFocus.onActivated: root.tapped()

    property string title
    property string dateText
    property string kindLabel
    property color kindColor
    property string kindIcon
    property string urgencyLabel
    property color urgencyColor
    property bool opens
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    ElevatedSurface {
        id: card
        width: root.width
        height: Math.max(44, texts.implicitHeight) + 2 * 14
        radius: 18
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        Rectangle {
            id: tile
            x: 14
            y: 14
            width: 44
            height: 44
            radius: 14
            color: OperationVisuals.tint(root.kindColor, root.theme.dark ? 0.26 : 0.16, root.theme.surface)

            AppIcon {
                anchors.centerIn: parent
                name: root.kindIcon
                size: 22
                color: root.kindColor
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: chevron.visible ? chevron.left : parent.right
            anchors.rightMargin: chevron.visible ? 4 : 14
            y: 14
            spacing: 8

            Flow {
                width: parent.width
                spacing: 6

                CalendarPill {
                    objectName: "kindPill"
                    label: root.kindLabel
                    tone: root.kindColor
                }
                CalendarPill {
                    objectName: "urgencyPill"
                    label: root.urgencyLabel
                    tone: root.urgencyColor
                }
            }
            Label {
                objectName: "eventTitle"
                width: parent.width
                TextWrap.text: root.title
                textFormat: Text.PlainText
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Row {
                spacing: 6

                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "schedule"
                    size: 16
                    color: root.theme.onSurfaceVariant
                }
                Label {
                    objectName: "eventDate"
                    anchors.verticalCenter: parent.verticalCenter
                    TextWrap.line: root.dateText
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyMedium
                    color: root.theme.onSurfaceVariant
                }
            }
        }
        AppIcon {
            id: chevron
            objectName: "eventChevron"
            visible: root.opens
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 24
            color: root.kindColor
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.theme.primary
            visible: root.opens
            opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
        }
        MouseArea {
            id: tap
            objectName: "eventTapArea"
            anchors.fill: parent
            enabled: root.opens
            hoverEnabled: true
            cursorShape: root.opens ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.tapped()
        }
        FocusRing {
            shown: root.KeyFocus.visual
            inside: true
            controlRadius: parent.radius !== undefined ? parent.radius : 0
        }
    }
}
