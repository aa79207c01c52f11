import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Home

// The body of one kept-alive section: the page of its screen with the screen's model, or the
// empty state with the section's icon and title while the screen is not built.
Item {
    id: root

    required property HomeSectionBody section

    readonly property bool hasScreen: section !== null && section.screenModel !== null
                                      && section.pageSource.toString() !== ""

    Loader {
        id: screen
        objectName: "sectionScreen"
        anchors.fill: parent
        active: root.hasScreen
        // The page is made with its model as an initial property, so it never sees none.
        onActiveChanged: load()
        Component.onCompleted: load()
        function load() {
            if (active)
                setSource(root.section.pageSource, { model: root.section.screenModel })
        }
    }

    Connections {
        target: root
        function onSectionChanged() { screen.load() }
    }

    Flickable {
        anchors.fill: parent
        visible: !root.hasScreen
        contentHeight: Math.max(height, empty.implicitHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        OperationEmptyState {
            id: empty
            objectName: "sectionEmptyState"
            width: parent.width
            icon: root.section ? root.section.icon : ""
            title: root.section ? root.section.title : ""
            message: root.section ? root.section.message : ""
        }
    }
}
