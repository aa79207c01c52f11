import QtQuick
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The outlined "Continuar con Google" button with a G mark before its label.
T.Button {
    id: control

    readonly property var theme: AppAppearance.theme
    readonly property color contentColor: enabled
        ? theme.onSurface
        : Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.38)

    implicitHeight: 52
    font.family: theme.fontFamily
    font.pixelSize: TypeScale.labelLarge
    font.weight: theme.buttonLabelWeight
    font.capitalization: Font.MixedCase

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 10

            Text {
                objectName: "googleMark"
                anchors.verticalCenter: parent.verticalCenter
                text: "G"
                textFormat: Text.PlainText
                font.family: control.theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Black
                color: control.enabled ? "#4285F4" : control.contentColor
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.line: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.contentColor
            }
        }
    }

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(control.theme.surface.r, control.theme.surface.g, control.theme.surface.b, 0.72)
        border.width: 1
        border.color: control.enabled ? control.theme.outline
                                      : Qt.rgba(control.theme.onSurface.r, control.theme.onSurface.g,
                                                control.theme.onSurface.b, 0.12)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.theme.onSurface
            opacity: control.down ? 0.12 : control.hovered ? 0.06 : 0
        }
    }

    FocusRing {
        controlRadius: control.height / 2
    }
}
