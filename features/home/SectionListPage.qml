import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Home

// A home section that lists a collection as cards (clients, prospects, forms, bookings);
// layout only.
Item {
    id: page

    required property SectionList model
    readonly property var theme: AppAppearance.theme

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        errorIcon: page.model.labels.errorIcon
        errorMessage: page.model.errorMessage
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "sectionCards"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.cards
                topMargin: 16
                // Room for the create button.
                bottomMargin: page.model.canCreate ? 96 : 24
                spacing: 10

                // One header for the notice, the filters and the empty view: the search field
                // keeps its focus while the cards under it come and go.
                header: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    bottomPadding: 10
                    spacing: 12

                    CachedDataNotice {
                        objectName: "cachedNotice"
                        visible: page.model.showsCachedNotice
                        width: parent.width
                        savedAt: page.model.savedAt
                    }
                    SearchField {
                        objectName: "sectionSearch"
                        visible: page.model.filtersShown
                        width: parent.width
                        label: page.model.labels.searchHint
                        clearLabel: page.model.labels.clearSearch
                        text: page.model.searchText
                        onEdited: (text) => page.model.setSearchText(text)
                        onCleared: page.model.clearSearch()
                    }
                    Item {
                        visible: page.model.filtersShown
                        width: parent.width
                        height: 36

                        // Reaching past the chips by their focus ring's width, which the clip
                        // would cut off otherwise.
                        Flickable {
                            readonly property real ringReach: page.theme.focusRingGap + page.theme.focusRingWidth
                            objectName: "contactFilterStrip"
                            anchors.left: parent.left
                            anchors.leftMargin: -ringReach
                            anchors.right: resultCount.left
                            anchors.rightMargin: 8 - ringReach
                            y: -ringReach
                            height: parent.height + 2 * ringReach
                            leftMargin: ringReach
                            rightMargin: ringReach
                            contentWidth: chips.implicitWidth
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true

                            Row {
                                id: chips
                                objectName: "contactFilters"
                                spacing: 8
                                anchors.verticalCenter: parent.verticalCenter

                                Repeater {
                                    model: page.model.filterOptions

                                    AppChip {
                                        required property var modelData
                                        objectName: "chip_" + modelData.value
                                        text: modelData.label
                                        selected: page.model.filter === modelData.value
                                        onClicked: page.model.chooseFilter(modelData.value)
                                    }
                                }
                            }
                        }
                        Label {
                            id: resultCount
                            objectName: "resultCount"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            TextWrap.line: String(list.count)
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                            Accessible.name: page.model.countSpoken
                        }
                    }
                    Column {
                        objectName: "sectionEmpty"
                        visible: page.model.empty
                        width: parent.width
                        topPadding: 48
                        spacing: 16

                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: page.model.icon
                            size: 56
                            color: page.theme.primary
                        }
                        Label {
                            objectName: "sectionEmptyMessage"
                            width: parent.width
                            TextWrap.text: page.model.emptyMessage
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: TypeScale.bodyLarge
                            color: page.theme.onSurfaceVariant
                        }
                    }
                }
                delegate: OperationAnimatedEntry {
                    id: entry
                    required property int index
                    required property var model
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    height: card.implicitHeight
                    played: !page.model.claimEntry(model.serial)

                    RecordCard {
                        id: card
                        objectName: "recordCard"
                        width: entry.width
                        icon: page.model.icon
                        title: entry.model.title
                        subtitle: entry.model.subtitle
                        onTapped: page.model.openAt(entry.index)
                    }
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "createContact"
        visible: page.model.canCreate && page.model.snapshot.showsContent && !page.model.snapshot.waiting
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "person_add"
        text: page.model.createLabel
        onClicked: page.model.create()
    }
}
