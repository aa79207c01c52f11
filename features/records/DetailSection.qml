import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A titled card of fields with a thin border in its accent colour: the icon on a lightly
// tinted square and the title in the accent colour, then the fields one under the other, or
// the section's message when none has a value.
Rectangle {
    id: root

    /// The `detailSection` shown.
    property var section
    readonly property var theme: AppAppearance.theme

    signal openLink(url link)

    implicitHeight: content.implicitHeight + 2 * 16
    radius: 20
    color: theme.cardColor
    border.width: 1
    border.color: Qt.rgba(section.accent.r, section.accent.g, section.accent.b, 0.55)

    Column {
        id: content
        x: 16
        y: 16
        width: parent.width - 2 * 16
        spacing: 12

        Row {
            spacing: 10

            Rectangle {
                width: 32
                height: 32
                radius: 10
                color: OperationVisuals.tint(root.section.accent, root.theme.dark ? 0.22 : 0.12, root.theme.surface)

                AppIcon {
                    anchors.centerIn: parent
                    name: root.section.icon
                    size: 18
                    color: root.section.accent
                }
            }
            Label {
                objectName: "sectionTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: content.width - 42
                TextWrap.text: root.section.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.section.accent
            }
        }
        Label {
            objectName: "sectionEmptyMessage"
            visible: root.section.fields.length === 0
            width: parent.width
            TextWrap.text: root.section.emptyMessage
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
        Repeater {
            model: root.section.fields

            DetailField {
                required property var modelData
                width: content.width
                field: modelData
                onOpenMap: link => root.openLink(link)
            }
        }
    }
}
