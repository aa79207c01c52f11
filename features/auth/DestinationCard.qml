import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One destination's card: the marker of the active one, label, audience and address, and
// the menu with "Editar" and "Eliminar". Reads the list model's roles.
T.AbstractButton {
    id: card

    required property string label
    required property string subtitle
    required property bool active
    required property int index
    readonly property var theme: AppAppearance.theme

    signal selected()
    signal editRequested()
    signal removeRequested()

    implicitHeight: row.implicitHeight + 28
    checkable: false
    checked: active
    Accessible.name: label
    onClicked: card.selected()

    background: Rectangle {
        radius: card.theme.cardRadius
        color: card.active ? Qt.rgba(card.theme.primary.r, card.theme.primary.g, card.theme.primary.b, 0.08)
                           : card.theme.cardColor
        border.width: card.active ? 2 : card.theme.cardBorderWidth
        border.color: card.active ? card.theme.primary : card.theme.cardBorderColor
    }

    contentItem: RowLayout {
        id: row
        spacing: 14
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 4

        Rectangle {
            objectName: "destinationMarker"
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: 12
            color: card.active ? Qt.rgba(card.theme.primary.r, card.theme.primary.g, card.theme.primary.b, 0.13)
                               : card.theme.chipColor

            AppIcon {
                anchors.centerIn: parent
                name: card.active ? "check_circle" : "public"
                color: card.active ? card.theme.primary : card.theme.onSurfaceVariant
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                TextWrap.line: card.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.weight: Font.Bold
                color: card.theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                TextWrap.line: card.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: TypeScale.bodySmall
                color: card.theme.onSurfaceVariant
            }
        }
        AppIconButton {
            objectName: "destinationMenuButton"
            iconName: "more_vert"
            text: "Opciones"
            onClicked: menu.open()

            AppMenu {
                id: menu
                y: parent.height

                AppMenuItem {
                    text: "Editar"
                    onTriggered: card.editRequested()
                }
                AppMenuItem {
                    text: "Eliminar"
                    onTriggered: card.removeRequested()
                }
            }
        }
    }

    FocusRing {
        controlRadius: card.theme.cardRadius
    }
}
