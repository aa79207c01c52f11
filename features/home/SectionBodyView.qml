import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Home

// The body of one kept-alive section. The section screens are not built yet: each shows the
// empty state with the section's icon and title.
Flickable {
    id: root

    required property HomeSectionBody section

    contentHeight: Math.max(height, empty.implicitHeight)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    OperationEmptyState {
        id: empty
        objectName: "sectionEmptyState"
        width: root.width
        icon: root.section ? root.section.icon : ""
        title: root.section ? root.section.title : ""
        message: root.section ? root.section.message : ""
    }
}
