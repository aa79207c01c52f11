import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The sign-in screen's destination card: a business icon, the destination's label with its
// audience under it, and a chevron; tapping it opens the destination settings.
T.AbstractButton {
    id: control

    property string label
    property string caption
    readonly property var theme: AppAppearance.theme

    implicitHeight: Math.max(64, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 12
    topPadding: 12
    bottomPadding: 12
    opacity: enabled ? 1 : 0.6
    Accessible.name: label

    background: Rectangle {
        radius: 18
        color: control.theme.cardColor
        border.width: 1
        border.color: control.theme.outlineVariant

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.theme.onSurface
            opacity: control.down ? 0.10 : control.hovered ? 0.05 : 0
        }
    }

    contentItem: RowLayout {
        spacing: 14

        AppIcon {
            name: "business"
            size: 24
            color: control.theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "destinationLabel"
                Layout.fillWidth: true
                TextWrap.line: control.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: control.theme.fontFamily
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.DemiBold
                color: control.theme.onSurface
            }
            Text {
                objectName: "destinationCaption"
                Layout.fillWidth: true
                visible: text.length > 0
                TextWrap.line: control.caption
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: control.theme.fontFamily
                font.pixelSize: TypeScale.bodySmall
                color: control.theme.onSurfaceVariant
            }
        }
        AppIcon {
            name: "chevron_right"
            size: 24
            color: control.theme.onSurfaceVariant
        }
    }

    FocusRing {
        controlRadius: 18
    }
}
