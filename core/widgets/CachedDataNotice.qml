import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The notice that a list comes from the device copy, with the time the copy was saved.
Item {
    id: root

    /// When the copy was saved; none (undefined or invalid) when unknown.
    property var savedAt
    readonly property var theme: AppAppearance.theme

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + 2 * 14
    implicitHeight: box.height + 12
    Layout.fillWidth: true

    Rectangle {
        id: box
        objectName: "noticeBox"
        width: parent.width
        height: row.implicitHeight + 2 * 12
        radius: 14
        // The tertiary container colour, which the themes leave equal to the secondary colour.
        color: root.theme.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: CachedDataNoticeTexts.accessibleLabel(root.savedAt)

        Row {
            id: row
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * 14
            spacing: 10

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "history"
                size: 20
                color: root.theme.onSecondary
            }
            Label {
                objectName: "noticeText"
                width: row.width - 20 - row.spacing
                anchors.verticalCenter: parent.verticalCenter
                TextWrap.text: CachedDataNoticeTexts.text(root.savedAt)
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                font.weight: Font.DemiBold
                color: root.theme.onSecondary
                Accessible.ignored: true
            }
        }
    }
}
