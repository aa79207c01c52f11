import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// An outlined field of the sign-in form: a leading icon, its label inside the top of the box
// and, under the box, the text of the last refused submit.
Column {
    id: root

    property string label
    property string iconName
    property string errorText
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias maximumLength: input.maximumLength
    property int enterKeyType: Qt.EnterKeyDefault
    readonly property alias input: input
    readonly property bool failed: errorText.length > 0
    readonly property var theme: AppAppearance.theme

    signal edited(string text)
    signal accepted()

    spacing: 4

    T.TextField {
        id: input
        objectName: "input"
        width: root.width
        implicitHeight: 60
        topPadding: 26
        bottomPadding: 8
        leftPadding: 52
        rightPadding: 16
        passwordCharacter: "•"
        passwordMaskDelay: 0
        font.family: root.theme.fontFamily
        font.pixelSize: TypeScale.bodyLarge
        color: root.theme.onSurface
        selectionColor: root.theme.primary
        selectedTextColor: root.theme.onPrimary
        EnterKey.type: root.enterKeyType
        Accessible.name: root.label
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        background: Rectangle {
            radius: root.theme.fieldRadius
            color: root.theme.fieldColor
            border.width: input.activeFocus ? root.theme.fieldFocusedBorderWidth : 1
            border.color: root.failed ? root.theme.error
                        : input.activeFocus ? root.theme.fieldFocusedBorderColor
                        : root.theme.fieldBorderColor

            AppIcon {
                objectName: "icon"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 22
                color: root.failed ? root.theme.error
                     : input.activeFocus ? root.theme.fieldFocusedBorderColor
                     : root.theme.onSurfaceVariant
            }
            Text {
                objectName: "label"
                x: input.leftPadding
                y: 8
                TextWrap.line: root.label
                textFormat: Text.PlainText
                font.family: root.theme.fontFamily
                font.pixelSize: TypeScale.bodySmall
                color: root.failed ? root.theme.error
                     : input.activeFocus ? root.theme.fieldFocusedBorderColor
                     : root.theme.onSurfaceVariant
            }
        }
    }

    Text {
        objectName: "errorText"
        x: 16
        width: root.width - 32
        visible: root.failed
        TextWrap.text: root.errorText
        textFormat: Text.PlainText
        font.family: root.theme.fontFamily
        font.pixelSize: TypeScale.bodySmall
        color: root.theme.error
    }
}
