import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Home

// The staff home shell: the app bar, the selected section's body over the kept-alive ones,
// the quick bar when there is more than one quick section, and the navigation drawer; layout
// only.
Page {
    id: page

    required property HomeScreen model
    readonly property var theme: AppAppearance.theme

    background: null

    header: HomeAppBar {
        model: page.model
    }

    footer: QuickNavigationBar {
        objectName: "quickBar"
        visible: page.model.showsQuickBar
        sections: page.model.quickSections
        onSectionTapped: (uid) => page.model.selectSection(uid)
    }

    // Every section shown once stays here; only the selected one is visible.
    Item {
        id: bodyArea
        objectName: "sectionBodies"
        anchors.fill: parent

        Repeater {
            model: page.model.bodies

            delegate: SectionBodyView {
                required property HomeSectionBody body
                required property bool shown

                objectName: "sectionBody"
                width: bodyArea.width
                height: bodyArea.height
                section: body
                visible: shown
            }
        }
    }

    HomeDrawer {
        objectName: "drawer"
        parent: page
        anchors.fill: parent
        model: page.model
        z: 10
    }
}
