import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The app's pill-shaped button: filled in primary, outlined, or as plain text, with an
// optional icon, or a small spinner in its place, before the label.
T.Button {
    id: control

    property string iconName
    property bool filled: true
    /// Not filled in primary: the outline colour's border over the fields' fill, so that it
    /// stands out from the backdrop as a form field does (`filled` is ignored).
    property bool outlined: false
    property bool spinning: false
    readonly property var theme: AppAppearance.theme
    readonly property color contentColor: !enabled
        ? Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.38)
        : filled && !outlined ? theme.onPrimary : theme.primary

    implicitWidth: Math.max(64, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: filled || outlined ? theme.filledButtonMinHeight : 40
    leftPadding: filled || outlined ? 24 : 12
    rightPadding: filled || outlined ? 24 : 12
    font.family: theme.fontFamily
    font.pixelSize: TypeScale.labelLarge
    font.weight: theme.buttonLabelWeight
    font.capitalization: Font.MixedCase
    // A button at the bottom of a page or sheet stays pressable under a snack bar.
    SnackBarClearance.keepClear: true

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            ProgressSpinner {
                objectName: "buttonSpinner"
                visible: control.spinning
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                strokeWidth: 2
                color: control.contentColor
            }
            AppIcon {
                objectName: "buttonIcon"
                visible: !control.spinning && control.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 18
                color: control.contentColor
            }
            Text {
                objectName: "buttonLabel"
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.contentColor
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        radius: height / 2
        border.width: control.outlined ? 1 : 0
        border.color: control.enabled ? control.theme.outline
                                      : Qt.rgba(control.theme.onSurface.r, control.theme.onSurface.g,
                                                control.theme.onSurface.b, 0.12)
        color: control.filled && !control.outlined
            ? (control.enabled ? control.theme.primary
                               : Qt.rgba(control.theme.onSurface.r, control.theme.onSurface.g,
                                         control.theme.onSurface.b, 0.12))
            : control.outlined && control.enabled ? control.theme.fieldColor : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.contentColor
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
    }

    FocusRing {
        controlRadius: control.height / 2
    }
}
