import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Modules

// A module's record list: the header, the search, the cards and, when creating is allowed,
// the create button under them; layout only.
Item {
    id: view

    required property GenericModuleListScreen model
    readonly property real contentWidth: Math.min(width - 2 * 16, 720)

    OperationSectionHeader {
        id: header
        objectName: "moduleHeader"
        x: (view.width - width) / 2
        y: 16
        width: view.contentWidth
        title: view.model.title
        subtitle: view.model.labels.subtitle
    }
    SearchField {
        id: search
        objectName: "moduleSearch"
        x: (view.width - width) / 2
        anchors.top: header.bottom
        anchors.topMargin: 12
        width: view.contentWidth
        label: view.model.labels.searchHint
        text: view.model.searchText
        onEdited: (text) => view.model.setSearchText(text)
        onCleared: view.model.setSearchText("")
    }
    MobileAsyncView {
        objectName: "moduleAsyncView"
        anchors.top: search.bottom
        anchors.topMargin: 8
        anchors.bottom: createButton.visible ? createButton.top : parent.bottom
        anchors.bottomMargin: createButton.visible ? 8 : 0
        width: parent.width
        snapshot: view.model.snapshot
        errorMessage: view.model.labels.failure
        onRetry: view.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "moduleList"
                refresher: view.model.refresher
                model: view.model.cards
                topMargin: 8
                bottomMargin: 16
                spacing: 10

                header: Item {
                    width: list.width
                    height: view.model.empty ? empty.implicitHeight : 0
                    OperationEmptyState {
                        id: empty
                        objectName: "moduleEmpty"
                        visible: view.model.empty
                        x: (list.width - width) / 2
                        width: view.contentWidth
                        icon: "extension"
                        title: view.model.labels.emptyTitle
                        message: view.model.emptyLabel
                    }
                }
                delegate: GenericModuleCard {
                    required property int index
                    required property var model
                    objectName: "moduleCard"
                    x: (list.width - width) / 2
                    width: view.contentWidth
                    title: model.title
                    subtitle: model.subtitle
                    details: model.details
                    opens: model.opens
                    onTapped: view.model.openAt(index)
                }
            }
        }
    }
    AppButton {
        id: createButton
        objectName: "moduleCreateButton"
        x: (view.width - width) / 2
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: view.contentWidth
        height: 52
        visible: view.model.canCreate
        iconName: "add"
        text: view.model.createLabel
        onClicked: view.model.create()
    }
}
