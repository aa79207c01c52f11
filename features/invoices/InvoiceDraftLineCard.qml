import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Invoices

// One line of the invoice draft form, a card over its line (which holds the texts): the
// description with the remove button beside it, then quantity and unit price. Layout only;
// placed by hand, so that the card has its final height when the list places it.
ElevatedSurface {
    id: card

    required property InvoiceDraftLine line
    required property int index
    required property bool removable
    property string removeLabel
    readonly property var theme: AppAppearance.theme

    signal removeRequested(int row)

    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(card)

    height: fields.implicitHeight + 2 * 12
    radius: 16
    color: theme.cardColor
    elevation: theme.cardElevation
    shadowColor: theme.cardShadowColor

    Column {
        id: fields
        x: 12
        y: 12
        width: card.width - 24
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(description.height, removeButton.height)

            FormTextField {
                id: description
                objectName: "lineDescription"
                width: parent.width - removeButton.width - 4
                model: card.line.description
            }
            AppIconButton {
                id: removeButton
                objectName: "removeLine"
                anchors.right: parent.right
                iconName: "close"
                text: card.removeLabel
                enabled: card.removable
                onClicked: card.removeRequested(card.index)
            }
        }
        Row {
            width: parent.width
            spacing: 10

            FormTextField {
                objectName: "lineQuantity"
                width: (parent.width - parent.spacing) / 2
                model: card.line.quantity
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            FormTextField {
                objectName: "linePrice"
                width: (parent.width - parent.spacing) / 2
                model: card.line.price
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
        }
    }
}
