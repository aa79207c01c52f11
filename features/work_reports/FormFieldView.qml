import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The control of one form field: a check row, an attachment card or a text input.
Item {
    id: root

    required property var field
    property bool checkEnabled: true
    property bool textEnabled: true
    property bool attachEnabled: true
    readonly property var theme: AppAppearance.theme

    signal toggled(bool checked)
    signal edited(string text)
    signal attach()

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.field.kind === "check" ? checkRow
                       : (root.field.kind === "photo" || root.field.kind === "doc") ? attachCard : textInput
    }

    Component {
        id: checkRow
        FormCheckRow {
            objectName: "fieldCheck"
            width: root.width
            text: root.field.label
            subtitle: root.field.help
            checked: root.field.checked
            enabled: root.checkEnabled
            onActivated: checked => root.toggled(checked)
        }
    }

    Component {
        id: attachCard
        Rectangle {
            objectName: "fieldAttachment"
            width: root.width
            implicitHeight: attachColumn.implicitHeight + 28
            radius: root.theme.cardRadius
            color: root.theme.cardColor
            border.color: root.theme.cardBorderColor
            border.width: root.theme.cardBorderWidth

            ColumnLayout {
                id: attachColumn
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: root.field.label
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                Label {
                    visible: root.field.help.length > 0
                    Layout.fillWidth: true
                    text: root.field.help
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: TypeScale.bodySmall
                    color: root.theme.onSurfaceVariant
                }
                AppButton {
                    objectName: "fieldAttach"
                    visible: root.field.showsAttach
                    filled: false
                    outlined: true
                    iconName: root.field.attachIcon
                    text: root.field.attachLabel
                    enabled: root.attachEnabled
                    onClicked: root.attach()
                }
                Repeater {
                    model: root.field.files
                    delegate: Label {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: root.theme.onSurface
                    }
                }
            }
        }
    }

    Component {
        id: textInput
        ColumnLayout {
            width: root.width
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: root.field.label
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: TypeScale.bodySmall
                color: root.theme.onSurfaceVariant
            }
            TextArea {
                objectName: "fieldText"
                Layout.fillWidth: true
                Layout.maximumHeight: 4 * font.pixelSize * 1.5 + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                enabled: root.textEnabled
                // Only the first value: edits are stored, not drawn back.
                Component.onCompleted: text = root.field.text
                onTextChanged: if (activeFocus) root.edited(text)

                FieldHint { control: parent; text: root.field.placeholder }
            }
            Label {
                visible: root.field.help.length > 0
                Layout.fillWidth: true
                Layout.leftMargin: 16
                text: root.field.help
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: TypeScale.bodySmall
                color: root.theme.onSurfaceVariant
            }
        }
    }
}
