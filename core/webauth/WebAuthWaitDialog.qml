import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Core.WebAuth

// While the sign-in goes on in the browser: a spinner, the line and "Cancelar"; layout only.
AppDialogFrame {
    id: dialog

    property WebAuthWaitDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 360

    ColumnLayout {
        width: parent.width
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            ProgressSpinner {
                strokeWidth: 3
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
            }
            Label {
                objectName: "waitMessage"
                Layout.fillWidth: true
                TextWrap.text: dialog.model.message
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyLarge
                color: dialog.theme.onSurface
            }
        }
        AppButton {
            objectName: "cancelButton"
            Layout.alignment: Qt.AlignRight
            filled: false
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    }
}
