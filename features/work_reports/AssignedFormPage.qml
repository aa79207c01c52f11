import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.WorkReports

// One assigned form: its fields, a draft and the delivery; layout only.
Page {
    id: page

    required property AssignedFormScreen model
    readonly property var theme: AppAppearance.theme
    readonly property real cardWidth: Math.min(width - 2 * 16, 720)

    background: null
    header: ScreenAppBar {
        objectName: "formAppBar"
        title: page.model.title
        onBack: page.model.goBack()
    }
    footer: Pane {
        visible: page.model.canSaveDraft || page.model.canSubmit
        SnackBarClearance.keepClear: true
        padding: 12
        background: Rectangle { color: page.theme.surface }
        RowLayout {
            anchors.fill: parent
            spacing: 10
            AppButton {
                objectName: "saveDraft"
                visible: page.model.canSaveDraft
                Layout.fillWidth: true
                filled: false
                outlined: true
                text: page.model.labels.saveDraft
                enabled: !page.model.busy && !page.model.locked
                onClicked: page.model.requestSaveDraft()
            }
            AppButton {
                objectName: "submitForm"
                visible: page.model.canSubmit
                Layout.fillWidth: true
                text: page.model.labels.submit
                enabled: !page.model.busy && !page.model.locked
                onClicked: page.model.requestSubmit()
            }
        }
    }

    ListView {
        id: list
        objectName: "fieldList"
        anchors.fill: parent
        model: page.model.fields
        topMargin: 16
        spacing: 12
        footer: Item { width: 1; height: 90 }

        header: Item {
            width: list.width
            height: note.visible ? note.height + 12 : 0
            Rectangle {
                id: note
                objectName: "formNote"
                visible: page.model.locked || page.model.returnedNote.length > 0
                x: (list.width - width) / 2
                width: page.cardWidth
                height: noteText.implicitHeight + 28
                radius: 12
                color: page.model.locked ? OperationVisuals.tint(page.theme.secondary, 0.14, page.theme.surface)
                                         : OperationVisuals.tint(page.theme.error, 0.14, page.theme.surface)
                Label {
                    id: noteText
                    x: 14
                    y: 14
                    width: parent.width - 28
                    TextWrap.text: page.model.locked ? page.model.labels.locked : page.model.returnedNote
                    textFormat: Text.PlainText
                    color: page.theme.onSurface
                }
            }
        }
        delegate: FormFieldView {
            x: (list.width - width) / 2
            width: page.cardWidth
            checkEnabled: !page.model.locked
            attachEnabled: !page.model.busy && !page.model.locked
            onToggled: checked => page.model.setChecked(position, checked)
            onAttach: page.model.requestAttach(position)
        }
    }
}
