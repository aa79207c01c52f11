import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A form's drop-down: the outlined box of the text fields with the label in its top, the
// selected option's label (or the hint, or nothing) and an arrow; the list of options opens
// over it. Under the box, the error. The model keeps the value; this lays it out.
Column {
    id: root

    required property FormDropDownModel model
    readonly property bool focused: combo.activeFocus || combo.popup.visible
    readonly property var theme: AppAppearance.theme

    spacing: 4
    enabled: model.enabled
    opacity: enabled ? 1 : 0.38

    Connections {
        target: root.model
        function onRefused() { FormReveal.request(root) }
    }

    ComboBox {
        id: combo
        objectName: "comboBox"
        width: root.width
        implicitHeight: 60
        topPadding: 26
        bottomPadding: 10
        leftPadding: 16
        rightPadding: 48
        topInset: 0
        bottomInset: 0
        model: root.model.options
        currentIndex: root.model.currentIndex
        displayText: root.model.displayText
        font.family: root.theme.fontFamily
        font.pixelSize: TypeScale.bodyLarge
        Accessible.name: root.model.label
        onActivated: (index) => root.model.choose(index)

        // While open the list takes the pointer: nothing under it scrolls or is pressed.
        readonly property ModalPopup listModality: ModalPopup {
            popup: combo.popup
        }

        background: FormFieldFrame {
            id: frame
            label: root.model.label
            focused: root.focused
            failed: root.model.errorVisible
            labelEndMargin: 48
        }
        contentItem: Text {
            objectName: "selection"
            TextWrap.line: combo.displayText.length > 0 ? combo.displayText : root.model.hint
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font: combo.font
            color: combo.displayText.length > 0 ? root.theme.onSurface : root.theme.onSurfaceVariant
        }
        indicator: AppIcon {
            x: combo.width - width - 12
            y: (combo.height - height) / 2
            name: "arrow_drop_down"
            color: frame.accentColor
        }
        delegate: AppMenuItem {
            required property var modelData
            required property int index
            objectName: "option_" + modelData.value
            width: ListView.view.width
            text: modelData.label
            font: combo.font
            highlighted: combo.highlightedIndex === index
            Material.foreground: combo.currentIndex === index ? root.theme.primary : root.theme.onSurface
        }
    }

    Text {
        objectName: "errorText"
        x: 16
        width: root.width - 32
        visible: root.model.errorVisible
        TextWrap.text: root.model.errorText
        textFormat: Text.PlainText
        font.family: root.theme.fontFamily
        font.pixelSize: TypeScale.bodySmall
        color: root.theme.error
    }
}
