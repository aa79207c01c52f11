import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One task of the plan: the title with its pill, the progress bar and the time line.
Item {
    id: root

    required property var row
    readonly property var theme: AppAppearance.theme

    signal tapped()

    implicitHeight: card.height
    // The keys reach and open it as a tap does; in the plan Tab goes from card to card.
    KeyFocus.activates: true
    KeyFocus.onActivated: root.tapped()

    ElevatedSurface {
        id: card
        width: root.width
        height: column.implicitHeight + 2 * 14
        radius: 18
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor

        MouseArea {
            objectName: "planTapArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tapped()
        }
        Column {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10

            Item {
                width: parent.width
                height: Math.max(titleLabel.implicitHeight, pill.implicitHeight)

                Label {
                    id: titleLabel
                    anchors.left: parent.left
                    anchors.right: pill.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    TextWrap.line: root.row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                TaskPill {
                    id: pill
                    objectName: "planPill"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    label: root.row.planPill
                    tone: root.row.planColor
                }
            }
            Rectangle {
                objectName: "planBar"
                width: parent.width
                height: 8
                radius: 4
                color: Qt.rgba(root.row.planColor.r, root.row.planColor.g, root.row.planColor.b, 0.16)

                Rectangle {
                    objectName: "planFill"
                    width: parent.width * root.row.planProgress
                    height: parent.height
                    radius: 4
                    color: root.row.planColor
                }
            }
            Label {
                objectName: "planText"
                width: parent.width
                TextWrap.line: root.row.planText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        FocusRing {
            shown: root.KeyFocus.visual
            inside: true
            controlRadius: parent.radius
        }
    }
}
