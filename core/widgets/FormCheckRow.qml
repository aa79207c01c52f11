import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A form's check box row: the label, an optional second line and the box at the right. The
// row shows `checked` as given; a tap anywhere on it asks for the other state through
// `activated`, and the view-model's answer comes back through `checked`.
T.AbstractButton {
    id: control
    // Pressable under a snack bar, which floats above it.
    SnackBarClearance.keepClear: true

    /// The second line under the label; none when empty.
    property string subtitle
    readonly property var theme: AppAppearance.theme

    /// The user asked for `checked`.
    signal activated(bool checked)

    implicitWidth: 320
    implicitHeight: Math.max(56, texts.implicitHeight + 16)
    opacity: enabled ? 1 : 0.38
    Material.accent: theme.primary
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.name: text
    Accessible.description: subtitle
    onClicked: control.activated(!control.checked)

    background: Rectangle {
        radius: 12
        color: control.down ? Qt.rgba(control.theme.onSurface.r, control.theme.onSurface.g,
                                      control.theme.onSurface.b, 0.08)
                            : "transparent"
    }

    contentItem: Item {
        Column {
            id: texts
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.right: box.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter

            Label {
                objectName: "checkLabel"
                width: parent.width
                TextWrap.text: control.text
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyLarge
                color: control.theme.onSurface
            }
            Label {
                objectName: "checkSubtitle"
                width: parent.width
                visible: control.subtitle.length > 0
                TextWrap.text: control.subtitle
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: control.theme.onSurfaceVariant
            }
        }
        // Drawn as given: the box itself never flips, a tap on it asks like the row does.
        CheckBox {
            id: box
            objectName: "checkBox"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checkable: false
            checked: control.checked
            focusPolicy: Qt.NoFocus
            Accessible.ignored: true
            onClicked: control.activated(!control.checked)
        }
    }

    FocusRing {
        controlRadius: 12
    }
}
