import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Notes

// The notes section of the staff home: the header, the device-copy notice and a grid of note
// cards whose column count follows the width, with "Nueva" over its bottom right; layout only.
Item {
    id: page

    required property NotesTab model
    readonly property var theme: AppAppearance.theme
    readonly property var labels: model.labels

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            GridView {
                id: grid
                objectName: "notesGrid"
                readonly property real side: 16
                readonly property real usable: width - 2 * side
                readonly property int columns: page.model.columnsFor(usable)
                property PullToRefresh refresher: page.model.refresher
                readonly property bool refreshing: refresher.refreshing
                readonly property real pulled: Math.max(0, -verticalOvershoot)
                readonly property real pullDistance: 64
                property bool armed: false

                clip: true
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                // The last column's gap runs into the right margin, so every cell is the same.
                leftMargin: side
                rightMargin: side - page.labels.gap
                topMargin: 16
                bottomMargin: page.labels.bottomSpace
                cellWidth: (usable + page.labels.gap) / columns
                cellHeight: page.labels.cardHeight + page.labels.gap
                model: page.model.notes

                onVerticalOvershootChanged: {
                    if (dragging && pulled >= pullDistance)
                        armed = true
                }
                onDraggingChanged: {
                    if (dragging || !armed)
                        return
                    armed = false
                    refresher.pull()
                }

                header: Column {
                    width: grid.usable
                    spacing: 12
                    bottomPadding: 12

                    OperationSectionHeader {
                        objectName: "notesHeader"
                        width: parent.width
                        title: page.labels.title
                        subtitle: page.labels.subtitle
                    }
                    CachedDataNotice {
                        objectName: "notesCachedNotice"
                        visible: page.model.fromCache
                        width: parent.width
                        savedAt: page.model.savedAt
                    }
                    Rectangle {
                        objectName: "notesEmpty"
                        visible: page.model.empty
                        width: parent.width
                        height: page.labels.cardHeight
                        radius: 18
                        color: page.theme.cardColor

                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 2 * 16
                            spacing: 12

                            AppIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "sticky_note_2"
                                size: 44
                                color: page.labels.emptyColor
                            }
                            Label {
                                width: parent.width
                                text: page.labels.emptyText
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                font.pixelSize: TypeScale.bodyLarge
                                color: page.theme.onSurfaceVariant
                            }
                        }
                    }
                }
                delegate: Item {
                    required property int index
                    required property string title
                    required property string content
                    required property string pillText
                    required property color accent
                    width: grid.cellWidth
                    height: grid.cellHeight

                    NoteCard {
                        objectName: "noteCard"
                        width: parent.width - page.labels.gap
                        height: page.labels.cardHeight
                        title: parent.title
                        content: parent.content
                        pillText: parent.pillText
                        accent: parent.accent
                        openLabel: page.labels.openLabel
                        onTapped: page.model.openAt(parent.index)
                    }
                }

                Rectangle {
                    objectName: "refreshIndicator"
                    parent: grid
                    z: 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    radius: 20
                    y: grid.refreshing ? 16 : Math.min(16, grid.pulled - height)
                    visible: grid.refreshing || grid.pulled > 0
                    color: page.theme.surface
                    border.color: page.theme.outline
                    border.width: 1

                    ProgressSpinner {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        strokeWidth: 2.5
                        running: grid.refreshing
                        rotation: grid.refreshing ? 0 : 360 * Math.min(1, grid.pulled / grid.pullDistance)
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "newNoteButton"
        visible: page.model.showsNew
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        implicitHeight: 56
        iconName: "add"
        text: page.labels.newLabel
        onClicked: page.model.create()
    }
}
