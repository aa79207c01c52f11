import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Budgets

// One line of the budget editor, a card over its draft (which holds the texts, so a recycled
// card loses nothing). Layout only.
Rectangle {
    id: card

    required property BudgetLineDraft draft
    required property int index
    property bool removable
    property budgetEditorLabels labels
    readonly property var theme: AppAppearance.theme

    signal removeRequested(int row)

    // Its final height before the list places it (Positioning.settle).
    Component.onCompleted: Positioning.settle(card)

    implicitHeight: body.implicitHeight + 2 * 12
    radius: 16
    color: theme.cardColor
    border.color: theme.dividerColor

    Column {
        id: body
        x: 12
        y: 12
        width: card.width - 2 * 12
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, 40)

            Label {
                id: heading
                anchors.verticalCenter: parent.verticalCenter
                text: card.labels.lineHeading
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.labelLarge
                font.weight: Font.Bold
                color: card.theme.onSurface
            }
            AppIconButton {
                objectName: "removeLine"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.removable
                iconName: "delete"
                color: card.theme.error
                text: "Eliminar línea"
                onClicked: card.removeRequested(card.index)
            }
        }
        FormTextField {
            objectName: "lineConcept"
            width: parent.width
            model: card.draft.conceptField
        }
        Row {
            width: parent.width
            spacing: 10

            FormTextField {
                objectName: "lineQuantity"
                width: (parent.width - parent.spacing) / 2
                model: card.draft.quantityField
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            FormTextField {
                objectName: "linePrice"
                width: (parent.width - parent.spacing) / 2
                model: card.draft.priceField
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
        }
        Row {
            width: parent.width
            spacing: 10

            FormDropDown {
                objectName: "lineTax"
                width: (parent.width - parent.spacing) / 2
                model: card.draft.taxField
            }
            FormTextField {
                objectName: "lineDiscount"
                width: (parent.width - parent.spacing) / 2
                model: card.draft.discountField
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
        }
    }
}
