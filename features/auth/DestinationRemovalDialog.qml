import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Auth

// "Eliminar destino": the question and its two answers; layout only.
AppDialogFrame {
    id: dialog

    property DestinationRemovalDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 400

    ColumnLayout {
        width: parent.width
        spacing: 16

        Label {
            text: "Eliminar destino"
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            TextWrap.text: dialog.model.message
            textFormat: Text.PlainText
            color: dialog.theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.answer(false)
            }
            AppButton {
                filled: false
                text: "Eliminar"
                onClicked: dialog.model.answer(true)
            }
        }
    }
}
