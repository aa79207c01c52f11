import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The background behind every screen: a diagonal gradient with a radial glow over it, in
// the palette of the brightness shown. The content goes on top.
Item {
    id: root

    default property alias content: contentLayer.data
    readonly property var theme: AppAppearance.theme
    readonly property int changeDuration: theme.changeDuration

    BackdropPainter {
        anchors.fill: parent
        startColor: root.theme.backdropStart
        middleColor: root.theme.backdropMiddle
        endColor: root.theme.backdropEnd
        glowCenterColor: root.theme.glowCenterColor
        glowEdgeColor: root.theme.glowEdgeColor
        glowAlignment: root.theme.glowAlignment
        glowRadiusFactor: root.theme.glowRadiusFactor

        Behavior on startColor { ColorAnimation { duration: root.changeDuration } }
        Behavior on middleColor { ColorAnimation { duration: root.changeDuration } }
        Behavior on endColor { ColorAnimation { duration: root.changeDuration } }
        Behavior on glowCenterColor { ColorAnimation { duration: root.changeDuration } }
        Behavior on glowEdgeColor { ColorAnimation { duration: root.changeDuration } }
    }

    Item {
        id: contentLayer
        anchors.fill: parent
    }
}
