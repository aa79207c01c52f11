import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// An outlined PIN field: its label inside the top of the box, the typed characters hidden
// behind "•", at most `maxLength` of them, a numeric keyboard, and under the box the error
// text and, when asked for, the character counter.
Column {
    id: root

    property string label
    property string errorText
    property int maxLength: 6
    property bool showsCounter: false
    property alias text: input.text
    readonly property alias input: input
    readonly property var theme: AppAppearance.theme

    signal edited(string text)
    signal accepted()

    spacing: 4

    T.TextField {
        id: input
        objectName: "input"
        width: root.width
        implicitHeight: 64
        topPadding: 28
        bottomPadding: 10
        leftPadding: 16
        rightPadding: 16
        echoMode: TextInput.Password
        passwordCharacter: "•"
        passwordMaskDelay: 0
        maximumLength: root.maxLength
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        font.family: root.theme.fontFamily
        font.pixelSize: TypeScale.bodyLarge
        color: root.theme.onSurface
        selectionColor: root.theme.primary
        selectedTextColor: root.theme.onPrimary
        placeholderText: ""
        Accessible.name: root.label
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        background: Rectangle {
            radius: root.theme.fieldRadius
            color: root.theme.fieldColor
            border.width: input.activeFocus ? root.theme.fieldFocusedBorderWidth : 1
            border.color: root.errorText.length > 0 ? root.theme.error
                        : input.activeFocus ? root.theme.fieldFocusedBorderColor
                        : root.theme.fieldBorderColor

            Text {
                objectName: "label"
                x: 16
                y: 9
                TextWrap.line: root.label
                textFormat: Text.PlainText
                font.family: root.theme.fontFamily
                font.pixelSize: TypeScale.bodySmall
                color: root.errorText.length > 0 ? root.theme.error
                     : input.activeFocus ? root.theme.fieldFocusedBorderColor
                     : root.theme.onSurfaceVariant
            }
        }
    }

    Item {
        width: root.width
        height: Math.max(errorLabel.implicitHeight, counter.implicitHeight)
        visible: root.errorText.length > 0 || root.showsCounter

        Text {
            id: errorLabel
            objectName: "errorText"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: root.showsCounter ? counter.left : parent.right
            anchors.rightMargin: 8
            visible: root.errorText.length > 0
            TextWrap.text: root.errorText
            textFormat: Text.PlainText
            font.family: root.theme.fontFamily
            font.pixelSize: TypeScale.bodySmall
            color: root.theme.error
        }
        Text {
            id: counter
            objectName: "counter"
            anchors.right: parent.right
            anchors.rightMargin: 16
            visible: root.showsCounter
            TextWrap.line: input.length + "/" + root.maxLength
            textFormat: Text.PlainText
            font.family: root.theme.fontFamily
            font.pixelSize: TypeScale.bodySmall
            color: root.theme.onSurfaceVariant
            Accessible.ignored: true
        }
    }
}
