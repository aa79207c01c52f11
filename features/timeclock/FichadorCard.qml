import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The rounded card every block of the time clock stands on; content in a padded column.
Item {
    id: root

    default property alias content: column.data
    property real padding: 16
    property alias spacing: column.spacing
    readonly property var theme: AppAppearance.theme

    implicitHeight: column.implicitHeight + 2 * padding

    ElevatedSurface {
        anchors.fill: parent
        radius: 18
        color: root.theme.cardColor
        elevation: root.theme.cardElevation
        shadowColor: root.theme.cardShadowColor
    }
    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: 8
    }
}
