import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Chat

// "Nuevo chat": the channel, the subject and "Crear y abrir"; layout only. The sheet host
// draws the drag handle above it.
Item {
    id: root

    required property CreateTopicSheet model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        x: 20
        width: parent.width - 2 * 20
        spacing: 14

        Label {
            objectName: "sheetHeading"
            Layout.fillWidth: true
            text: root.model.labels.heading
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            font.weight: Font.ExtraBold
            color: root.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: root.model.labels.intro
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
        FormDropDown {
            objectName: "channelField"
            Layout.fillWidth: true
            model: root.model.channelField
        }
        FormTextField {
            id: subject
            objectName: "subjectField"
            Layout.fillWidth: true
            model: root.model.subjectField
            enterKeyType: Qt.EnterKeyDone
            inputMethodHints: Qt.ImhNone
            onAccepted: root.model.save()
            Component.onCompleted: if (input) input.forceActiveFocus()
        }
        AppButton {
            objectName: "createTopicSave"
            Layout.fillWidth: true
            enabled: !root.model.saving
            spinning: root.model.saving
            iconName: "forum"
            text: root.model.labels.save
            onClicked: root.model.save()
        }
    }
}
