import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Timeclock

// The periods of legal records to consult.
Column {
    id: root

    required property LegalRecordsPeriodSheet model
    readonly property var theme: AppAppearance.theme

    bottomPadding: 16

    Repeater {
        model: root.model.periods
        delegate: ItemDelegate {
            required property var modelData
            objectName: "period_" + modelData.days
            width: root.width
            leftPadding: 20
            rightPadding: 20
            onClicked: root.model.choose(modelData.days)

            contentItem: RowLayout {
                spacing: 16

                AppIcon {
                    name: "history"
                    size: 24
                    color: root.theme.onSurfaceVariant
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Label {
                        Layout.fillWidth: true
                        TextWrap.text: modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyLarge
                        color: root.theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: modelData.subtitle.length > 0
                        TextWrap.text: modelData.subtitle
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyMedium
                        color: root.theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
