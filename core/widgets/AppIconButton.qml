import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A round icon button at least 48 by 48.
T.AbstractButton {
    id: control

    property string iconName
    property real iconSize: 24
    property color color: AppAppearance.theme.onSurfaceVariant

    implicitWidth: AppAppearance.theme.iconButtonMinSize
    implicitHeight: AppAppearance.theme.iconButtonMinSize
    opacity: enabled ? 1 : 0.38
    Accessible.name: text

    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.color
    }
    background: Rectangle {
        radius: width / 2
        color: control.color
        opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
    }
}
