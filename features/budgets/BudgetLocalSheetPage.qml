import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Budgets

// A queued budget's local state: title, what happens to it and its total. No actions.
Item {
    id: root

    required property BudgetLocalSheet model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 400
    implicitHeight: body.implicitHeight + 2 * 20

    Column {
        id: body
        x: 20
        y: 20
        width: parent.width - 2 * 20
        spacing: 12

        Label {
            objectName: "localTitle"
            width: parent.width
            TextWrap.text: root.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleLarge
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        TextEdit {
            objectName: "localDescription"
            width: parent.width
            readOnly: true
            selectByMouse: true
            TextWrap.text: root.model.description
            textFormat: TextEdit.PlainText
            font.family: root.theme.fontFamily
            font.pixelSize: TypeScale.bodyMedium
            color: root.model.requiresReview ? root.theme.error : root.theme.onSurfaceVariant
            selectionColor: root.theme.primary
            selectedTextColor: root.theme.onPrimary
        }
        Label {
            objectName: "localTotal"
            TextWrap.line: root.model.total
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleMedium
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
    }
}
