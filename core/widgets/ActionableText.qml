import QtQuick
import QtQuick.Controls
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// Free text whose phone numbers, e-mail and web addresses open in an external application
// when tapped. A text longer than a screen can sensibly show is drawn cut, with an ellipsis.
Item {
    id: root

    property string text
    property alias font: plain.font
    property alias color: plain.color
    readonly property var theme: AppAppearance.theme

    // Both labels' sizes read from the start: a label works its size out when it is first read,
    // and a first read in the middle of this binding (a text gaining a link) changed it there, a
    // binding loop.
    implicitWidth: {
        const linkedWidth = linked.implicitWidth
        const plainWidth = plain.implicitWidth
        return textModel.linked ? linkedWidth : plainWidth
    }
    implicitHeight: {
        const linkedHeight = linked.implicitHeight
        const plainHeight = plain.implicitHeight
        return textModel.linked ? linkedHeight : plainHeight
    }

    ActionableTextModel {
        id: textModel
        text: root.text
        linkColor: root.theme.primary
    }

    Label {
        id: linked
        visible: textModel.linked
        width: root.width
        font: plain.font
        color: plain.color
        TextWrap.text: textModel.richText
        textFormat: Text.RichText
        onLinkActivated: link => textModel.activate(link)

        HoverHandler {
            cursorShape: linked.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
    // A text without links is laid out as plain text, in a fraction of the time.
    Label {
        id: plain
        visible: !textModel.linked
        width: root.width
        TextWrap.text: textModel.plainText
        textFormat: Text.PlainText
    }
}
