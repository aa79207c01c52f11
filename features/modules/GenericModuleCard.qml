import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One record of a module list: an extension icon on a tinted square, the title, the subtitle
// line, up to three "label: value" texts and, when it opens the edit form, a chevron.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: root.opens
    KeyFocus.onActivated: root.tapped()

    property string title
    property string subtitle
    property var details: []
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
            color: Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b, 0.12)

            AppIcon {
                anchors.centerIn: parent
                name: "extension"
                size: 22
                color: root.theme.primary
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: chevron.visible ? chevron.left : parent.right
            anchors.rightMargin: chevron.visible ? 4 : 14
            y: 14
            spacing: 6

            Label {
                objectName: "moduleCardTitle"
                width: parent.width
                TextWrap.text: root.title
                textFormat: Text.PlainText
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "moduleCardSubtitle"
                visible: root.subtitle.length > 0
                width: parent.width
                TextWrap.text: root.subtitle
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
            Flow {
                width: parent.width
                spacing: 10
                visible: root.details.length > 0

                Repeater {
                    model: root.details
                    delegate: Label {
                        required property string modelData
                        objectName: "moduleCardDetail"
                        width: Math.min(implicitWidth, texts.width)
                        TextWrap.line: modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: TypeScale.bodySmall
                        color: root.theme.onSurfaceVariant
                    }
                }
            }
        }
        AppIcon {
            id: chevron
            objectName: "moduleCardChevron"
            visible: root.opens
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 24
            color: root.theme.onSurfaceVariant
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
            objectName: "moduleCardTapArea"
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
