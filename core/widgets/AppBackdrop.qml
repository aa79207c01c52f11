import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The background behind every screen: a diagonal gradient with a radial glow over it, in
// the palette of the brightness shown (a change is blended by AppAppearance). The content goes
// on top.
Item {
    id: root

    default property alias content: contentLayer.data
    readonly property var theme: AppAppearance.theme

    BackdropPainter {
        anchors.fill: parent
        startColor: root.theme.backdropStart
        middleColor: root.theme.backdropMiddle
        endColor: root.theme.backdropEnd
        glowCenterColor: root.theme.glowCenterColor
        glowEdgeColor: root.theme.glowEdgeColor
        glowAlignment: root.theme.glowAlignment
        glowRadiusFactor: root.theme.glowRadiusFactor
    }

    Item {
        id: contentLayer
        anchors.fill: parent
    }
}
