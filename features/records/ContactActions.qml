import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The contact card: a wrapping row of outlined buttons (call, WhatsApp, e-mail).
Rectangle {
    id: root

    /// The `contactAction`s, in order.
    property var actions: []
    readonly property var theme: AppAppearance.theme

    signal activated(url link)

    implicitHeight: buttons.implicitHeight + 2 * 14
    radius: 20
    color: theme.cardColor
    border.width: 1
    border.color: theme.outlineVariant

    Flow {
        id: buttons
        x: 14
        y: 14
        width: parent.width - 2 * 14
        spacing: 8

        Repeater {
            model: root.actions

            AppButton {
                required property var modelData
                objectName: "contactAction_" + modelData.label
                outlined: true
                iconName: modelData.icon
                text: modelData.label
                onClicked: root.activated(modelData.link)
            }
        }
    }
}
