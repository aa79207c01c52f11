import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Notes

// A note's page: the note card with its selectable content, who it is shared with, the local
// state of a pending note and "Editar nota" at the bottom; layout only.
Page {
    id: page

    required property NoteDetailScreen model
    readonly property var theme: AppAppearance.theme
    readonly property color accent: model.accent
    readonly property real cardWidth: Math.min(width - 2 * 16, 720)

    background: null
    header: ScreenAppBar {
        objectName: "noteDetailAppBar"
        title: page.model.labels.appBarTitle
        onBack: page.model.goBack()
    }

    Flickable {
        id: flick
        anchors.top: parent.top
        anchors.bottom: footer.visible ? footer.top : parent.bottom
        width: parent.width
        contentHeight: cards.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: cards
            x: (flick.width - width) / 2
            y: 16
            width: page.cardWidth
            spacing: 12

            Rectangle {
                objectName: "noteCard"
                width: parent.width
                height: noteColumn.implicitHeight + 2 * 18
                radius: 20
                color: page.theme.cardColor

                Column {
                    id: noteColumn
                    x: 18
                    y: 18
                    width: parent.width - 2 * 18
                    spacing: 14

                    Row {
                        width: parent.width
                        spacing: 12

                        Rectangle {
                            width: 46
                            height: 46
                            radius: 14
                            color: Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.15)

                            AppIcon {
                                anchors.centerIn: parent
                                name: "sticky_note_2"
                                size: 24
                                color: page.accent
                            }
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 46 - pill.width - 2 * parent.spacing
                            text: page.model.labels.heading
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.DemiBold
                            color: page.theme.onSurfaceVariant
                        }
                        NoteCategoryPill {
                            id: pill
                            objectName: "detailPill"
                            anchors.verticalCenter: parent.verticalCenter
                            label: page.model.pillText
                        }
                    }
                    Label {
                        objectName: "detailTitle"
                        width: parent.width
                        TextWrap.text: page.model.noteTitle
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.headlineSmall
                        font.weight: Font.Bold
                        color: page.theme.onSurface
                    }
                    TextEdit {
                        objectName: "detailContent"
                        width: parent.width
                        TextWrap.text: page.model.content
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        font.family: page.theme.fontFamily
                        font.pixelSize: TypeScale.bodyLarge
                        color: page.theme.onSurface
                        selectionColor: page.theme.primary
                        selectedTextColor: page.theme.onPrimary
                    }
                }
            }

            Rectangle {
                objectName: "sharedCard"
                visible: page.model.sharedWith.length > 0
                width: parent.width
                height: sharedRow.implicitHeight + 2 * 16
                radius: 20
                color: page.theme.cardColor

                Row {
                    id: sharedRow
                    x: 18
                    y: 16
                    width: parent.width - 2 * 18
                    spacing: 12

                    AppIcon {
                        name: "group"
                        size: 22
                        color: page.accent
                    }
                    Column {
                        width: parent.width - 22 - parent.spacing
                        spacing: 4

                        Label {
                            text: page.model.labels.sharedTitle
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                        }
                        Label {
                            objectName: "sharedNames"
                            width: parent.width
                            TextWrap.text: page.model.sharedWith
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyMedium
                            color: page.theme.onSurfaceVariant
                        }
                    }
                }
            }

            Rectangle {
                objectName: "localStateCard"
                visible: page.model.localStateText.length > 0
                width: parent.width
                height: stateText.implicitHeight + 2 * 16
                radius: 20
                color: page.model.heldForReview
                       ? OperationVisuals.tint(page.theme.error, page.theme.dark ? 0.3 : 0.14, page.theme.surface)
                       : page.theme.fill

                Label {
                    id: stateText
                    objectName: "localStateText"
                    x: 18
                    y: 16
                    width: parent.width - 2 * 18
                    TextWrap.text: page.model.localStateText
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyMedium
                    color: page.model.heldForReview ? page.theme.error : page.theme.onSurfaceVariant
                }
            }
        }
    }

    Item {
        id: footer
        visible: page.model.canEdit
        SnackBarClearance.keepClear: true
        anchors.bottom: parent.bottom
        width: parent.width
        height: 52 + 2 * 16

        MobileSubmitButton {
            objectName: "editNoteButton"
            x: (parent.width - width) / 2
            y: 16
            width: page.cardWidth
            icon: "edit"
            label: page.model.labels.editLabel
            busyLabel: page.model.labels.openingLabel
            busy: page.model.opening
            onPressed: page.model.edit()
        }
    }
}
