import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Notes

// The note editor sheet: the heading with the note's colour and pill, who it is shared with,
// the writing box with the title and the content, the error and "Guardar nota"; layout only.
Flickable {
    id: root

    required property NoteEditorSheet model
    readonly property var theme: AppAppearance.theme
    readonly property color accent: model.accent

    implicitHeight: body.implicitHeight
    contentHeight: body.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: body
        x: 20
        width: root.width - 2 * 20
        spacing: 16
        bottomPadding: 20

        Row {
            width: parent.width
            spacing: 12

            Rectangle {
                width: 38
                height: 38
                radius: 12
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.16)

                AppIcon {
                    anchors.centerIn: parent
                    name: "sticky_note_2"
                    size: 22
                    color: root.accent
                }
            }
            Label {
                objectName: "editorHeading"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 38 - pill.width - 2 * parent.spacing
                TextWrap.line: root.model.heading
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleLarge
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            NoteCategoryPill {
                id: pill
                objectName: "editorPill"
                anchors.verticalCenter: parent.verticalCenter
                label: root.model.category
            }
        }

        MemberPickerField {
            objectName: "editorPicker"
            visible: root.model.editable
            width: parent.width
            model: root.model.picker
        }

        Rectangle {
            objectName: "writingBox"
            width: parent.width
            // From the window, not the sheet: the sheet's own height follows this box.
            height: Math.max(280, Math.min(520, root.Window.height * 0.45))
            radius: 18
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.34)

            TextField {
                id: titleField
                objectName: "titleField"
                x: 14
                y: 8
                width: parent.width - 2 * 14
                enabled: root.model.fieldsEnabled
                text: root.model.title
                font.pixelSize: TypeScale.titleLarge
                font.weight: Font.Bold
                color: root.theme.onSurface
                background: null
                EnterKey.type: Qt.EnterKeyNext
                onTextEdited: root.model.editTitle(text)
                onAccepted: contentField.forceActiveFocus()

                FieldHint {
                    control: titleField
                    TextWrap.line: root.model.labels.titleHint
                }
            }
            Rectangle {
                id: divider
                anchors.top: titleField.bottom
                x: 14
                width: parent.width - 2 * 14
                height: 1
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.28)
            }
            ScrollView {
                anchors.top: divider.bottom
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                x: 14
                width: parent.width - 2 * 14

                TextArea {
                    id: contentField
                    objectName: "contentField"
                    enabled: root.model.fieldsEnabled
                    TextWrap.text: root.model.content
                    textFormat: TextEdit.PlainText
                    font.pixelSize: TypeScale.bodyLarge
                    color: root.theme.onSurface
                    background: null
                    onTextChanged: if (text !== root.model.content) root.model.editContent(text)

                    FieldHint {
                        control: contentField
                        text: root.model.labels.contentHint
                    }
                }
            }
        }

        Label {
            objectName: "editorError"
            visible: root.model.errorText.length > 0
            width: parent.width
            TextWrap.text: root.model.errorText
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyMedium
            color: "#B43831"
        }

        MobileSubmitButton {
            objectName: "saveNoteButton"
            visible: root.model.editable
            width: parent.width
            icon: "check"
            label: root.model.labels.saveLabel
            busyLabel: root.model.labels.busyLabel
            busy: root.model.saving
            onPressed: root.model.save()
        }
    }
}
