import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One invoice: a round badge in the status colour, label and customer, status and description,
// and the total at the end.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string title
    property string subtitle
    property string amount
    property color statusColor
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    ElevatedSurface {
        id: card
        width: root.width
        height: Math.max(42, texts.implicitHeight) + 2 * 14
        radius: 18
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        Rectangle {
            id: badge
            objectName: "invoiceBadge"
            x: 14
            y: 14
            width: 42
            height: 42
            radius: width / 2
            color: Qt.rgba(root.statusColor.r, root.statusColor.g, root.statusColor.b, 0.14)

            AppIcon {
                anchors.centerIn: parent
                name: "receipt"
                size: 22
                color: root.statusColor
            }
        }
        Column {
            id: texts
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: amountLabel.left
            anchors.rightMargin: 10
            y: 14
            spacing: 4

            Label {
                objectName: "invoiceTitle"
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
                objectName: "invoiceSubtitle"
                width: parent.width
                TextWrap.text: root.subtitle
                textFormat: Text.PlainText
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        Label {
            id: amountLabel
            objectName: "invoiceAmount"
            anchors.right: parent.right
            anchors.rightMargin: 14
            y: 16
            TextWrap.line: root.amount
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleMedium
            font.weight: Font.ExtraBold
            color: root.theme.onSurface
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.theme.primary
            opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
        }
        MouseArea {
            id: tap
            objectName: "invoiceTapArea"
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
