import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One message of a portal conversation: the client's own on the right in a primary tint, the
// staff's on the left in a secondary tint, at most 560 wide, the author in bold over the text.
// A ticket's text opens its links; a chat's is plain text.
Item {
    id: root

    property bool own
    property string author
    property string text
    /// The text's addresses, e-mails and phone numbers open when tapped.
    property bool actionable: false
    readonly property var theme: AppAppearance.theme
    readonly property real bubbleWidth: Math.min(width, 560)

    implicitHeight: bubble.height
    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(root)

    // The text's own width, unwrapped, for a short message's narrow bubble.
    Text {
        id: measure
        visible: false
        TextWrap.line: root.text
        textFormat: Text.PlainText
        font.family: root.theme.fontFamily
        font.pixelSize: TypeScale.bodyMedium
    }

    Rectangle {
        id: bubble
        objectName: "messageBubble"
        x: root.own ? root.width - width : 0
        width: Math.min(root.bubbleWidth,
                        Math.max(authorLabel.implicitWidth, measure.implicitWidth) + 2 * 14)
        height: column.implicitHeight + 2 * 12
        radius: 16
        color: OperationVisuals.tint(root.own ? root.theme.primary : root.theme.secondary,
                                     root.theme.dark ? 0.30 : 0.16, root.theme.surface)

        Column {
            id: column
            x: 14
            y: 12
            width: bubble.width - 2 * 14
            spacing: 4

            Label {
                id: authorLabel
                objectName: "messageAuthor"
                width: Math.min(implicitWidth, root.bubbleWidth - 2 * 14)
                TextWrap.line: root.author
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.labelLarge
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Loader {
                id: body
                objectName: "messageBody"
                width: parent.width
                sourceComponent: root.actionable ? linkText : plainText
            }
        }
    }

    Component {
        id: linkText
        ActionableText {
            objectName: "messageText"
            text: root.text
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurface
        }
    }
    Component {
        id: plainText
        Label {
            objectName: "messageText"
            TextWrap.text: root.text
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurface
        }
    }
}
