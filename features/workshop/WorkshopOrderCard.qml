import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One repair order on the board: plate and client, the status line, and at the right the
// priority and the pending parts (the one colour with a meaning here).
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string subtitle
    property string priorityLabel
    property string pendingParts
    property bool tappable
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height

    ElevatedSurface {
        id: card
        width: root.width
        height: Math.max(texts.implicitHeight, side.implicitHeight) + 2 * 14
        radius: 18
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        Column {
            id: texts
            x: 16
            y: 14
            width: side.x - x - 12
            spacing: 4

            Label {
                objectName: "orderTitle"
                width: parent.width
                TextWrap.line: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "orderSubtitle"
                width: parent.width
                visible: text.length > 0
                TextWrap.text: root.subtitle
                textFormat: Text.PlainText
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        Column {
            id: side
            x: card.width - width - 16
            y: 14
            spacing: 4

            Label {
                objectName: "orderPriority"
                x: side.width - width
                TextWrap.line: root.priorityLabel
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.labelSmall
                color: root.theme.onSurfaceVariant
            }
            Label {
                objectName: "orderPendingParts"
                x: side.width - width
                visible: root.pendingParts.length > 0
                TextWrap.line: root.pendingParts
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.labelMedium
                font.weight: Font.DemiBold
                color: root.theme.error
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.theme.primary
            visible: root.tappable
            opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
        }
        MouseArea {
            id: tap
            objectName: "orderTapArea"
            anchors.fill: parent
            hoverEnabled: root.tappable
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
