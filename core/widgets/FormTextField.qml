import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A form's outlined text field: the label in the top of the box, the hint while it is empty
// and, under the box, the error or the help line with the counter at the right. One line, or a
// text area that grows from `lines` to `maxLines` lines and then scrolls. The model keeps the
// text and its limit; this lays it out.
Column {
    id: root

    required property FormTextFieldModel model
    /// The keyboard to offer (Qt.ImhFormattedNumbersOnly, Qt.ImhEmailCharactersOnly …).
    property int inputMethodHints: Qt.ImhNone
    property int enterKeyType: Qt.EnterKeyDefault
    /// A multi-line field whose Return (the keyboard's done action) is `accepted` rather than a
    /// new line; Shift+Return still breaks the line. A one-line field always accepts.
    property bool acceptsOnReturn: false
    /// Shown before the text of a one-line field ("€ "); none when empty.
    property string prefix
    /// The text control (a TextField, or the TextArea of a multi-line field).
    readonly property Item input: inputLoader.item ? inputLoader.item.input : null
    readonly property bool focused: input !== null && input.activeFocus
    readonly property bool failed: model.errorVisible || model.overLimit
    readonly property var theme: AppAppearance.theme

    /// Return was pressed in a one-line field, or in a multi-line one that `acceptsOnReturn`.
    signal accepted()

    function areaReturnPressed(event) {
        if (!root.acceptsOnReturn || (event.modifiers & Qt.ShiftModifier)) {
            event.accepted = false
            return
        }
        event.accepted = true
        root.accepted()
    }

    spacing: 4
    enabled: model.enabled
    opacity: enabled ? 1 : 0.38

    Connections {
        target: root.model
        function onRefused() { FormReveal.request(root) }
    }

    FormFieldFrame {
        id: box
        objectName: "fieldBox"
        width: root.width
        height: inputLoader.y + inputLoader.height
        label: root.model.label
        focused: root.focused
        failed: root.failed

        // A tap on the label or the padding still reaches the text.
        TapHandler {
            onTapped: if (root.input) root.input.forceActiveFocus()
        }
        Loader {
            id: inputLoader
            y: 26
            width: box.width
            sourceComponent: root.model.multiLine ? areaComponent : lineComponent
        }
    }

    Item {
        width: root.width
        // From the model, not the lines' own visibility: that is false while the field is
        // created under a hidden item (a sheet rising), which would hide this row for good.
        readonly property bool showsSupport: root.model.errorVisible || root.model.helpVisible
        height: Math.max(showsSupport ? support.implicitHeight : 0, root.model.counterVisible ? counter.implicitHeight : 0)
        visible: showsSupport || root.model.counterVisible

        Text {
            id: support
            objectName: "supportText"
            x: 16
            width: parent.width - 32 - (root.model.counterVisible ? counter.implicitWidth + 16 : 0)
            visible: parent.showsSupport
            TextWrap.text: root.model.supportText
            textFormat: Text.PlainText
            font.family: root.theme.fontFamily
            font.pixelSize: TypeScale.bodySmall
            color: root.model.errorVisible ? root.theme.error : root.theme.onSurfaceVariant
        }
        Text {
            id: counter
            objectName: "counter"
            anchors.right: parent.right
            anchors.rightMargin: 16
            visible: root.model.counterVisible
            TextWrap.line: root.model.counterText
            textFormat: Text.PlainText
            font.family: root.theme.fontFamily
            font.pixelSize: TypeScale.bodySmall
            color: root.model.overLimit ? root.theme.error : root.theme.onSurfaceVariant
        }
    }

    // The hint, where the first line of text starts.
    component Hint: FieldHint {
        objectName: "hint"
        TextWrap.line: control.placeholderText
        maximumLineCount: root.model.lines
        color: root.theme.onSurfaceVariant
    }

    Component {
        id: lineComponent

        T.TextField {
            id: line
            readonly property Item input: line
            objectName: "input"
            implicitHeight: contentHeight + topPadding + bottomPadding
            topPadding: 0
            bottomPadding: 10
            leftPadding: 16 + (root.prefix.length > 0 ? prefixText.implicitWidth : 0)
            rightPadding: 16
            text: root.model.text
            placeholderText: root.model.hint
            font.family: root.theme.fontFamily
            font.pixelSize: TypeScale.bodyLarge
            color: root.theme.onSurface
            selectionColor: root.theme.primary
            selectedTextColor: root.theme.onPrimary
            inputMethodHints: root.inputMethodHints
            EnterKey.type: root.enterKeyType
            Accessible.name: root.model.label
            onTextEdited: root.model.edit(text)
            onAccepted: root.accepted()

            Hint { control: line }
            Text {
                id: prefixText
                objectName: "prefix"
                x: 16
                y: line.topPadding
                visible: root.prefix.length > 0
                TextWrap.line: root.prefix
                textFormat: Text.PlainText
                font: line.font
                color: root.theme.onSurfaceVariant
            }
        }
    }

    Component {
        id: areaComponent

        Flickable {
            id: scroller
            readonly property Item input: area
            readonly property real textPadding: area.topPadding + area.bottomPadding
            // The height of a line as laid out, for the field's height in lines.
            readonly property real lineHeight: area.contentHeight / Math.max(1, area.lineCount)
            objectName: "scroller"
            implicitHeight: Math.min(Math.max(area.lineCount, root.model.lines), root.model.maxLines) * lineHeight
                            + textPadding
            contentWidth: width
            contentHeight: area.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            interactive: contentHeight > height
            ScrollBar.vertical: ScrollBar { policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            // Keeps the line with the cursor in view.
            function reveal(cursor) {
                if (cursor.y < contentY)
                    contentY = cursor.y
                else if (cursor.y + cursor.height + area.bottomPadding > contentY + height)
                    contentY = cursor.y + cursor.height + area.bottomPadding - height
            }

            T.TextArea {
                id: area
                objectName: "input"
                width: scroller.width
                height: Math.max(implicitHeight, scroller.height)
                implicitHeight: contentHeight + topPadding + bottomPadding
                topPadding: 0
                bottomPadding: 10
                leftPadding: 16
                rightPadding: 16
                TextWrap.text: root.model.text
                textFormat: TextEdit.PlainText
                placeholderText: root.model.hint
                font.family: root.theme.fontFamily
                font.pixelSize: TypeScale.bodyLarge
                color: root.theme.onSurface
                selectionColor: root.theme.primary
                selectedTextColor: root.theme.onPrimary
                inputMethodHints: root.inputMethodHints
                EnterKey.type: root.enterKeyType
                Accessible.name: root.model.label
                Keys.onReturnPressed: (event) => root.areaReturnPressed(event)
                Keys.onEnterPressed: (event) => root.areaReturnPressed(event)
                onTextChanged: root.model.edit(text)
                onCursorRectangleChanged: scroller.reveal(cursorRectangle)

                Hint { control: area }
            }
        }
    }
}
