import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.WorkReports

// "Abrir ruta con": the map applications to choose from.
Column {
    id: root

    required property MapProviderSheet model
    readonly property var theme: AppAppearance.theme

    bottomPadding: 16

    Label {
        x: 20
        topPadding: 4
        bottomPadding: 8
        TextWrap.line: root.model.heading
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.labelLarge
        font.weight: Font.Bold
        color: root.theme.onSurfaceVariant
    }
    Repeater {
        model: root.model.providers
        delegate: ItemDelegate {
            required property var modelData
            objectName: "provider_" + modelData.provider
            width: root.width
            leftPadding: 20
            rightPadding: 20
            onClicked: root.model.choose(modelData.provider)

            contentItem: RowLayout {
                spacing: 16
                AppIcon {
                    name: modelData.icon
                    color: root.theme.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    TextWrap.line: modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyLarge
                    color: root.theme.onSurface
                }
            }
        }
    }
}
