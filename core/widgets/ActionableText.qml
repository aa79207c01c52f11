import QtQuick
import QtQuick.Controls
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// Free text whose phone numbers, e-mail and web addresses open in an external application
// when tapped. A text longer than a screen can sensibly show is drawn cut, with an ellipsis.
Item {
    id: root

    property string text
    property alias font: label.font
    property alias color: label.color
    readonly property var theme: AppAppearance.theme

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    ActionableTextModel {
        id: textModel
        text: root.text
        linkColor: root.theme.primary
    }

    Label {
        id: label
        width: root.width
        TextWrap.text: textModel.richText
        textFormat: Text.RichText
        onLinkActivated: link => textModel.activate(link)

        HoverHandler {
            cursorShape: label.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}
