import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A list's search box: a search icon, the label as hint while empty and, while it holds text,
// a clear icon that empties the box and tells the screen (`cleared`); Escape does the same
// while there is text, else it goes on to what holds the box.
Rectangle {
    id: root

    /// The text shown; the screen keeps it and sets it back.
    property string text
    property string label
    /// The clear icon's tooltip and spoken name.
    property string clearLabel: "Limpiar búsqueda"
    readonly property Item input: field
    readonly property var theme: AppAppearance.theme

    /// The user changed the text.
    signal edited(string text)
    signal cleared()
    signal accepted()

    implicitHeight: 52
    radius: theme.fieldRadius
    color: theme.fieldColor
    border.width: field.activeFocus ? theme.fieldFocusedBorderWidth : 1
    border.color: field.activeFocus ? theme.fieldFocusedBorderColor : theme.fieldBorderColor

    // A press on the icon or the padding still reaches the text.
    TapHandler {
        onTapped: field.forceActiveFocus()
    }
    AppIcon {
        id: searchIcon
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 22
        color: root.theme.onSurfaceVariant
    }
    T.TextField {
        id: field
        objectName: "searchInput"
        anchors.left: searchIcon.right
        anchors.leftMargin: 10
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: clear.visible ? 0 : 14
        // The template has no size of its own: without one the field takes no press at all.
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        verticalAlignment: TextInput.AlignVCenter
        text: root.text
        font.family: root.theme.fontFamily
        font.pixelSize: TypeScale.bodyLarge
        color: root.theme.onSurface
        selectionColor: root.theme.primary
        selectedTextColor: root.theme.onPrimary
        EnterKey.type: Qt.EnterKeySearch
        Accessible.name: root.label
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()
        Keys.onEscapePressed: (event) => {
            event.accepted = field.length > 0
            if (event.accepted) {
                field.clear()
                root.cleared()
            }
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            visible: field.length === 0 && field.preeditText.length === 0
            TextWrap.line: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: field.font
            color: root.theme.onSurfaceVariant
        }
    }
    AppIconButton {
        id: clear
        objectName: "searchClear"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        visible: root.text.length > 0
        iconName: "close"
        text: root.clearLabel
        onClicked: root.cleared()
    }
}
