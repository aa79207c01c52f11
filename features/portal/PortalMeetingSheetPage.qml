import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// One meeting in its bottom sheet: title, start, end, place and description. No buttons.
Item {
    id: root

    required property PortalMeetingSheet model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 400
    implicitHeight: body.implicitHeight + 2 * 20

    Column {
        id: body
        x: 20
        y: 8
        width: parent.width - 2 * 20
        spacing: 10

        Label {
            objectName: "sheetTitle"
            width: parent.width
            TextWrap.text: root.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        Label {
            objectName: "sheetStart"
            width: parent.width
            TextWrap.text: root.model.startLine
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            color: root.theme.onSurface
        }
        Label {
            objectName: "sheetEnd"
            width: parent.width
            visible: text.length > 0
            TextWrap.text: root.model.endLine
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            color: root.theme.onSurface
        }
        Label {
            objectName: "sheetLocation"
            width: parent.width
            visible: text.length > 0
            TextWrap.text: root.model.locationLine
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            color: root.theme.onSurface
        }
        WholeText {
            objectName: "sheetDescription"
            width: parent.width
            visible: text.length > 0
            text: root.model.description
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
    }
}
