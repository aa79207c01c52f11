import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Expenses

// One additional line of the expense composer, a card over its line (which holds the texts,
// so a recycled card loses nothing). Layout only.
Rectangle {
    id: card

    required property ExpenseExtraLine line
    property expenseComposerLabels labels
    readonly property var theme: AppAppearance.theme

    signal removeRequested(ExpenseExtraLine line)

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
                text: card.labels.extraLine
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.labelLarge
                font.weight: Font.Bold
                color: card.theme.onSurface
            }
            AppIconButton {
                objectName: "removeLine"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "delete"
                color: card.theme.error
                text: card.labels.removeLine
                onClicked: card.removeRequested(card.line)
            }
        }
        FormTextField {
            objectName: "lineTitle"
            width: parent.width
            model: card.line.titleField
        }
        FormDropDown {
            objectName: "lineCategory"
            width: parent.width
            model: card.line.categoryField
        }
        FormTextField {
            objectName: "lineAmount"
            width: parent.width
            model: card.line.amountField
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
    }
}
