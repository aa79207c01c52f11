import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Timeclock

// "Fichaje registrado": the record the server kept and the start of its receipt hash.
AppDialogFrame {
    id: dialog

    required property ClockReceiptDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 400

    ColumnLayout {
        width: parent.width
        spacing: 14

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "verified"
            size: 44
            color: "#4CA878"
        }
        Label {
            objectName: "receiptTitle"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Label {
            objectName: "receiptRecord"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.recordLine
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyLarge
            font.weight: Font.DemiBold
            color: dialog.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            TextWrap.text: dialog.model.note
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodyMedium
            color: dialog.theme.onSurfaceVariant
        }
        Label {
            objectName: "receiptHash"
            visible: dialog.model.receiptLine.length > 0
            Layout.fillWidth: true
            TextWrap.text: dialog.model.receiptLine
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodySmall
            color: dialog.theme.onSurfaceVariant
        }
        AppButton {
            objectName: "receiptClose"
            Layout.alignment: Qt.AlignRight
            filled: false
            text: dialog.model.closeLabel
            onClicked: dialog.model.close()
        }
    }
}
