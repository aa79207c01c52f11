import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One expense: a payments icon on a light square of the accent, title, category and day, the
// amount in the accent and, when allowed, the delete icon.
Item {
    id: root
    // The keys reach and open it as a tap does.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    property string titleText
    property string subtitleText
    property string amountText
    property color accent
    property bool deletable
    property string deleteLabel
    readonly property var theme: AppAppearance.theme

    signal tapped()
    signal deleteRequested()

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
            anchors.fill: parent
            radius: parent.radius
            color: root.theme.primary
            opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
        }
        MouseArea {
            id: tap
            objectName: "expenseTapArea"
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
        Rectangle {
            id: badge
            x: 14
            y: 14
            width: 42
            height: 42
            radius: 12
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.14)

            AppIcon {
                anchors.centerIn: parent
                name: "payments"
                size: 22
                color: root.accent
            }
        }
        Column {
            id: texts
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 10
            y: 14
            spacing: 4

            Label {
                objectName: "expenseTitle"
                width: parent.width
                TextWrap.text: root.titleText
                textFormat: Text.PlainText
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "expenseSubtitle"
                width: parent.width
                TextWrap.text: root.subtitleText
                textFormat: Text.PlainText
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: root.deletable ? 4 : 14
            anchors.verticalCenter: badge.verticalCenter
            spacing: 2

            Label {
                objectName: "expenseAmount"
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: root.amountText
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.accent
            }
            AppIconButton {
                objectName: "expenseDelete"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.deletable
                iconName: "delete"
                text: root.deleteLabel
                onClicked: root.deleteRequested()
            }
        }
    }
}
