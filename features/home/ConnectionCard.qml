import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Home

// The drawer's connection card: a cloud in green online or amber offline, the tenant's host
// and the mode, and in offline mode the button that retries the connection.
Rectangle {
    id: card

    required property HomeScreen model
    readonly property var theme: AppAppearance.theme

    implicitHeight: Math.max(64, content.implicitHeight + 20)
    radius: 16
    color: Qt.rgba(card.model.connectionColor.r, card.model.connectionColor.g, card.model.connectionColor.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(card.model.connectionColor.r, card.model.connectionColor.g, card.model.connectionColor.b, 0.35)

    Row {
        id: content
        x: 16
        width: card.width - 16 - 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        AppIcon {
            objectName: "connectionIcon"
            anchors.verticalCenter: parent.verticalCenter
            name: card.model.connectionIcon
            color: card.model.connectionColor
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - 24 - content.spacing - (retry.visible ? retry.width + content.spacing : 0)

            Label {
                objectName: "hostLabel"
                width: parent.width
                TextWrap.line: card.model.hostLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.bodyLarge
                font.weight: Font.DemiBold
                color: card.theme.onSurface
            }
            Label {
                objectName: "connectionText"
                width: parent.width
                TextWrap.line: card.model.connectionText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.bodyMedium
                color: card.theme.onSurfaceVariant
            }
        }
        Item {
            id: retry
            objectName: "connectionCardRetry"
            visible: card.model.offline
            width: card.theme.iconButtonMinSize
            height: card.theme.iconButtonMinSize
            anchors.verticalCenter: parent.verticalCenter

            AppIconButton {
                anchors.fill: parent
                visible: !card.model.checkingAnnounced
                iconName: "refresh"
                text: "Reintentar conexión"
                color: card.theme.onSurface
                onClicked: card.model.retryConnection()
            }
            ProgressSpinner {
                anchors.centerIn: parent
                visible: card.model.checkingAnnounced
                width: 20
                height: 20
                strokeWidth: 2
                Accessible.name: "Reintentar conexión"
            }
        }
    }
}
