import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Budgets

// "Enviar presupuesto": recipient, subject and message, then "Cancelar" or "Enviar".
AppDialogFrame {
    id: dialog

    required property BudgetSendDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            objectName: "sendTitle"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        FormTextField {
            objectName: "sendEmail"
            Layout.fillWidth: true
            model: dialog.model.email
            inputMethodHints: Qt.ImhEmailCharactersOnly
        }
        FormTextField {
            objectName: "sendSubject"
            Layout.fillWidth: true
            model: dialog.model.subject
        }
        FormTextField {
            objectName: "sendMessage"
            Layout.fillWidth: true
            model: dialog.model.message
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "sendCancel"
                filled: false
                text: "Cancelar"
                onClicked: dialog.model.cancel()
            }
            AppButton {
                objectName: "sendConfirm"
                text: dialog.model.confirmLabel
                onClicked: dialog.model.confirm()
            }
        }
    }
}
