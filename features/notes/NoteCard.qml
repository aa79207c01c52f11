import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One note of the grid on a light tint of its colour: the icon and the pill, the title, the
// start of the content and "Ver nota". The whole card is one tap.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string content
    property string pillText
    property color accent
    property string openLabel
    readonly property var theme: AppAppearance.theme

    signal tapped()

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 18
        color: OperationVisuals.tint(root.accent, root.theme.dark ? 0.2 : 0.11, root.theme.surface)

        Item {
            id: top
            x: 14
            y: 14
            width: parent.width - 2 * 14
            height: 28

            Rectangle {
                id: tile
                width: 28
                height: 28
                radius: 9
                color: OperationVisuals.tint(root.accent, root.theme.dark ? 0.3 : 0.16, root.theme.surface)

                AppIcon {
                    anchors.centerIn: parent
                    name: "sticky_note_2"
                    size: 17
                    color: root.accent
                }
            }
            NoteCategoryPill {
                objectName: "notePill"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, top.width - tile.width - 8)
                label: root.pillText
            }
        }
        Label {
            id: titleLabel
            objectName: "noteTitle"
            anchors.top: top.bottom
            anchors.topMargin: 12
            x: 14
            width: parent.width - 2 * 14
            TextWrap.text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: TypeScale.titleMedium
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        Label {
            objectName: "noteContent"
            anchors.top: titleLabel.bottom
            anchors.topMargin: 6
            anchors.bottom: footer.top
            anchors.bottomMargin: 6
            x: 14
            width: parent.width - 2 * 14
            TextWrap.text: root.content
            textFormat: Text.PlainText
            maximumLineCount: 3
            elide: Text.ElideRight
            clip: true
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
        Row {
            id: footer
            x: 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            spacing: 6

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "visibility"
                size: 16
                color: root.accent
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: root.openLabel
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.labelLarge
                font.weight: Font.DemiBold
                color: root.accent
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
            objectName: "noteTapArea"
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
