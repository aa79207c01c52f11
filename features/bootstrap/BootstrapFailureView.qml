import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Bootstrap
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// Why the stored session could not be recovered, with "Reintentar" and, when the destination
// is known, "Borrar sesión local".
Item {
    id: root

    required property BootstrapGate gate
    readonly property var theme: AppAppearance.theme

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(440, root.width - 48)
        spacing: 0

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "phonelink_erase"
            size: 48
            color: root.theme.error
        }
        Text {
            objectName: "failureTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: root.gate.labels.failureTitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: root.theme.fontFamily
            font.pixelSize: TypeScale.titleLarge
            font.weight: Font.Bold
            color: root.theme.onSurface
        }
        TextEdit {
            objectName: "failureMessage"
            Layout.fillWidth: true
            Layout.topMargin: 10
            TextWrap.text: root.gate.failureMessage
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            horizontalAlignment: TextEdit.AlignHCenter
            font.family: root.theme.fontFamily
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
        AppButton {
            objectName: "retryButton"
            Layout.fillWidth: true
            Layout.topMargin: 22
            text: root.gate.labels.retry
            iconName: "refresh"
            onClicked: root.gate.retry()
        }
        AppButton {
            objectName: "clearButton"
            Layout.fillWidth: true
            Layout.topMargin: 10
            visible: root.gate.canClearLocalSession
            outlined: true
            text: root.gate.labels.clear
            iconName: "logout"
            onClicked: root.gate.clearLocalSessionTapped()
        }
    }
}
