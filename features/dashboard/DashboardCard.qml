import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A plain dashboard card holding a column of content, as high as its content.
ElevatedSurface {
    id: card
    // The keys reach and open it as a tap does.
    KeyFocus.activates: card.tappable
    KeyFocus.onActivated: card.tapped()

    default property alias content: column.data
    property real padding: 16
    property real spacing: 12
    /// The whole card reacts to a tap.
    property bool tappable: false
    readonly property var theme: AppAppearance.theme

    signal tapped()

    height: column.implicitHeight + 2 * padding
    radius: theme.cardRadius
    color: theme.cardColor
    elevation: theme.cardElevation
    shadowColor: theme.cardShadowColor

    MouseArea {
        anchors.fill: parent
        enabled: card.tappable
        onClicked: card.tapped()
    }
    FocusRing {
        shown: card.KeyFocus.visual
        inside: true
        controlRadius: parent.radius !== undefined ? parent.radius : 0
    }
    Column {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: card.spacing
    }
}
