import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A section's title and subtitle, with an optional button at the right, aligned to their top.
Item {
    id: root

    property string title
    property string subtitle
    /// The optional button (an icon button at its one use).
    property Component trailing
    readonly property var theme: AppAppearance.theme

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 16
    Layout.fillWidth: true

    RowLayout {
        id: row
        width: parent.width
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4

            Label {
                objectName: "headerTitle"
                Layout.fillWidth: true
                TextWrap.text: root.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.headlineSmall
                font.weight: 800
                font.letterSpacing: -0.4
                color: root.theme.onSurface
            }
            Label {
                objectName: "headerSubtitle"
                Layout.fillWidth: true
                TextWrap.text: root.subtitle
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
        Loader {
            objectName: "headerTrailing"
            Layout.alignment: Qt.AlignTop
            active: root.trailing !== null
            visible: active
            sourceComponent: root.trailing
        }
    }
}
