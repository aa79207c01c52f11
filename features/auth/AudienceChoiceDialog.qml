import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Auth

// "¿Cómo accederás?": client portal or staff; layout only.
AppDialogFrame {
    id: dialog

    property AudienceChoiceDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 16

        Label {
            text: "¿Cómo accederás?"
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: "Esta elección se guarda en este dispositivo y se puede cambiar después."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: dialog.theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "portalButton"
                filled: false
                text: "Soy cliente"
                iconName: "person"
                onClicked: dialog.model.choose(true)
            }
            AppButton {
                objectName: "staffButton"
                text: "Soy equipo"
                iconName: "badge"
                onClicked: dialog.model.choose(false)
            }
        }
    }
}
