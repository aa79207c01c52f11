import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The card a dialog's content stands on, with the toolkit's dialog corner radius.
Rectangle {
    default property alias content: holder.data
    property real padding: 24

    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding
    radius: 28
    color: AppAppearance.theme.surface
    border.width: AppAppearance.theme.dark ? 1 : 0
    border.color: AppAppearance.theme.outline

    Item {
        id: holder
        x: parent.padding
        y: parent.padding
        width: parent.width - 2 * parent.padding
        height: parent.height - 2 * parent.padding
    }
}
