import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Workshop

// "Añadir nota": title and detail, then "Cancelar" or "Guardar".
AppDialogFrame {
    id: dialog

    required property WorkshopNoteDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            objectName: "noteTitle"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        FormTextField {
            objectName: "noteTitleField"
            Layout.fillWidth: true
            model: dialog.model.titleField
        }
        FormTextField {
            objectName: "noteDetailField"
            Layout.fillWidth: true
            model: dialog.model.detailField
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "noteCancel"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.cancel()
            }
            AppButton {
                objectName: "noteSave"
                text: "Guardar"
                onClicked: dialog.model.save()
            }
        }
    }
}
