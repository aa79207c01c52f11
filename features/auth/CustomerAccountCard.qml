import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// "¿Necesitas tu propio CRM?": the way to the service's customer-account page.
Rectangle {
    id: card

    readonly property var theme: AppAppearance.theme

    signal create()

    implicitHeight: column.implicitHeight + 40
    radius: theme.cardRadius
    color: Qt.rgba(theme.primary.r, theme.primary.g, theme.primary.b, theme.dark ? 0.22 : 0.12)

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            AppIcon {
                name: "add_business"
                color: card.theme.primary
            }
            Label {
                Layout.fillWidth: true
                text: "¿Necesitas tu propio CRM?"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.weight: Font.Bold
                color: card.theme.onSurface
            }
        }
        Label {
            Layout.fillWidth: true
            text: "Crea tu propio CRM en Vantelia y empieza a trabajar con él en pocos minutos. Más adelante podrás gestionarlo desde tu cuenta de cliente."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.theme.onSurfaceVariant
        }
        AppButton {
            objectName: "createOwnCrmButton"
            text: "Crear mi CRM"
            iconName: "open_in_new"
            onClicked: card.create()
        }
    }
}
