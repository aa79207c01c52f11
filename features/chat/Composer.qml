import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The message composer: a text field of one to four lines whose Enter starts a new line, and
// the send button, which spins and is disabled while a send runs.
Rectangle {
    id: root

    property string text
    property bool sending
    property string hint
    property string sendLabel
    readonly property var theme: AppAppearance.theme

    SnackBarClearance.keepClear: true

    signal edited(string text)
    signal send()

    implicitHeight: Math.max(56, field.height) + 2 * 10
    color: theme.surface

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: root.theme.dividerColor
    }
    Rectangle {
        id: field
        objectName: "composerField"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: sendButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        readonly property real lineHeight: area.contentHeight / Math.max(1, area.lineCount)
        readonly property real textPadding: area.topPadding + area.bottomPadding
        height: Math.min(Math.max(area.lineCount, 1), 4) * lineHeight + textPadding
        radius: 20
        color: root.theme.fieldColor
        border.width: 1
        border.color: area.activeFocus ? root.theme.fieldFocusedBorderColor : root.theme.fieldBorderColor

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: area.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            // A line fewer (a send emptied the field) must not leave the text scrolled away.
            onHeightChanged: returnToBounds()
            onContentHeightChanged: returnToBounds()

            T.TextArea {
                id: area
                objectName: "composerInput"
                width: scroller.width
                // The text is drawn only inside the item's own height.
                height: Math.max(implicitHeight, scroller.height)
                implicitHeight: contentHeight + topPadding + bottomPadding
                topPadding: 10
                bottomPadding: 10
                leftPadding: 16
                rightPadding: 16
                TextWrap.text: root.text
                textFormat: TextEdit.PlainText
                font.family: root.theme.fontFamily
                font.pixelSize: TypeScale.bodyLarge
                color: root.theme.onSurface
                selectionColor: root.theme.primary
                selectedTextColor: root.theme.onPrimary
                Accessible.name: root.hint
                onTextChanged: if (text !== root.text) root.edited(text)
                onCursorRectangleChanged: {
                    if (scroller.height <= 0 || scroller.contentHeight <= scroller.height)
                        scroller.contentY = 0
                    else if (cursorRectangle.y < scroller.contentY)
                        scroller.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height + bottomPadding > scroller.contentY + scroller.height)
                        scroller.contentY = cursorRectangle.y + cursorRectangle.height + bottomPadding - scroller.height
                }

                Text {
                    x: area.leftPadding
                    y: area.topPadding
                    visible: area.length === 0 && area.preeditText.length === 0
                    TextWrap.line: root.hint
                    textFormat: Text.PlainText
                    font: area.font
                    color: root.theme.onSurfaceVariant
                }
            }
        }
    }
    AppIconButton {
        id: sendButton
        objectName: "sendButton"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        enabled: !root.sending
        opacity: 1 // the filled background shows the disabled state
        text: root.sendLabel
        onClicked: root.send()

        background: Rectangle {
            radius: width / 2
            color: sendButton.enabled ? root.theme.primary
                                      : Qt.rgba(root.theme.onSurface.r, root.theme.onSurface.g, root.theme.onSurface.b, 0.12)
        }
        contentItem: Item {
            AppIcon {
                objectName: "sendIcon"
                anchors.centerIn: parent
                visible: !root.sending
                name: "send"
                size: 22
                color: root.theme.onPrimary
            }
            ProgressSpinner {
                objectName: "sendSpinner"
                anchors.centerIn: parent
                visible: root.sending
                width: 20
                height: 20
                strokeWidth: 2
                color: root.theme.onSurface
            }
        }
    }
}
