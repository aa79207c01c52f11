import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The control of one form field, a row of a FormFieldListModel: a check row, an attachment
// card or a text input. The text input is the row's own model, which holds the answer as it
// stands, so a control built again shows what was typed.
Item {
    id: root
    objectName: "formField"

    required property int position
    required property string kind
    required property string label
    required property string help
    required property bool checked
    required property FormTextFieldModel textField
    required property var files
    required property bool showsAttach
    required property string attachLabel
    required property string attachIcon
    property bool checkEnabled: true
    property bool attachEnabled: true
    readonly property var theme: AppAppearance.theme

    signal toggled(bool checked)
    signal attach()

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Component.onCompleted: Positioning.settle(root)

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.kind === "check" ? checkRow
                       : (root.kind === "photo" || root.kind === "doc") ? attachCard
                       : root.textField ? textInput : null
    }

    Component {
        id: checkRow
        FormCheckRow {
            objectName: "fieldCheck"
            width: root.width
            text: root.label
            subtitle: root.help
            checked: root.checked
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
                    TextWrap.text: root.label
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                Label {
                    visible: root.help.length > 0
                    Layout.fillWidth: true
                    TextWrap.text: root.help
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodySmall
                    color: root.theme.onSurfaceVariant
                }
                AppButton {
                    objectName: "fieldAttach"
                    visible: root.showsAttach
                    filled: false
                    outlined: true
                    iconName: root.attachIcon
                    text: root.attachLabel
                    enabled: root.attachEnabled
                    onClicked: root.attach()
                }
                Repeater {
                    model: root.files
                    delegate: Label {
                        required property string modelData
                        Layout.fillWidth: true
                        TextWrap.line: modelData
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
        FormTextField {
            objectName: "fieldText"
            width: root.width
            model: root.textField
        }
    }
}
