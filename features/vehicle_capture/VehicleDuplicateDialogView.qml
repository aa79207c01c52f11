import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// Possible duplicates: the blocking form ("Cerrar") or the warning form ("Cerrar", "No es la
// misma"), with the candidates in a scrolling list.
AppDialogFrame {
    id: dialog

    required property VehicleDuplicateDialog model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 420

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            objectName: "duplicateTitle"
            Layout.fillWidth: true
            TextWrap.text: dialog.model.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.headlineSmall
            color: dialog.theme.onSurface
        }
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 360)
            contentHeight: texts.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: texts
                width: parent.width
                spacing: 12

                Label {
                    width: parent.width
                    TextWrap.text: dialog.model.message
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyMedium
                    color: dialog.theme.onSurfaceVariant
                }
                Repeater {
                    model: dialog.model.candidates
                    delegate: Row {
                        required property var modelData
                        width: texts.width
                        spacing: 12

                        AppIcon {
                            name: "directions_car"
                            size: 22
                            color: dialog.theme.primary
                        }
                        Column {
                            width: parent.width - 34
                            spacing: 2

                            Label {
                                objectName: "candidateTitle"
                                width: parent.width
                                TextWrap.text: modelData.title
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.bodyLarge
                                color: dialog.theme.onSurface
                            }
                            Label {
                                width: parent.width
                                TextWrap.text: modelData.subtitle
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.bodySmall
                                color: dialog.theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "duplicateClose"
                filled: false
                text: "Cerrar"
                onClicked: dialog.model.closeDialog()
            }
            AppButton {
                objectName: "duplicateDifferent"
                visible: !dialog.model.blocking
                text: "No es la misma"
                onClicked: dialog.model.confirmDifferent()
            }
        }
    }
}
