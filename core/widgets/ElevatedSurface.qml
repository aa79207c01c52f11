import QtQuick
import QtQuick.Controls.Material.impl as MaterialImpl

// A rounded surface lifted by `elevation` with a shadow in its own colour; content on top.
Item {
    id: root

    default property alias content: surface.data
    property color color
    property real radius
    property int elevation
    property color shadowColor

    MaterialImpl.RectangularGlow {
        visible: root.elevation > 0
        anchors.fill: surface
        anchors.topMargin: root.elevation
        anchors.bottomMargin: -root.elevation
        glowRadius: 2 * root.elevation
        spread: 0.05
        color: root.shadowColor
        cornerRadius: root.radius + glowRadius
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: root.radius
        color: root.color
    }
}
