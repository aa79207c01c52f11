import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Timeclock

// "Mis registros oficiales": the records of one period, read-only, with the share and close
// buttons; a spinner while they load and a closing line when they cannot be read.
AppDialogFrame {
    id: dialog

    required property LegalRecordsDialog model
    readonly property var labels: model.labels
    readonly property var theme: AppAppearance.theme

    implicitWidth: 540
    implicitHeight: Math.min(620, content.implicitHeight + 2 * padding)

    ColumnLayout {
        id: content
        width: parent.width
        height: parent.height
        spacing: 10

        ProgressSpinner {
            objectName: "recordsSpinner"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            visible: dialog.model.snapshot.showsSpinner
        }

        ColumnLayout {
            objectName: "recordsFailure"
            visible: dialog.model.snapshot.showsError
            Layout.fillWidth: true
            spacing: 12

            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "cloud_off"
                size: 40
                color: dialog.theme.error
            }
            Label {
                Layout.fillWidth: true
                text: dialog.labels.failed
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: TypeScale.bodyMedium
                color: dialog.theme.onSurface
            }
            AppButton {
                objectName: "recordsFailureClose"
                Layout.alignment: Qt.AlignHCenter
                text: dialog.labels.close
                onClicked: dialog.model.close()
            }
        }

        RowLayout {
            visible: dialog.model.snapshot.showsContent
            Layout.fillWidth: true
            spacing: 4

            Label {
                Layout.fillWidth: true
                text: dialog.labels.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: TypeScale.titleLarge
                font.weight: Font.Bold
                color: dialog.theme.onSurface
            }
            AppIconButton {
                objectName: "recordsShare"
                iconName: "share"
                text: dialog.labels.share
                onClicked: dialog.model.share()
            }
            AppIconButton {
                objectName: "recordsClose"
                iconName: "close"
                text: dialog.labels.close
                onClicked: dialog.model.close()
            }
        }
        Label {
            objectName: "recordsPeriod"
            visible: dialog.model.snapshot.showsContent
            Layout.fillWidth: true
            TextWrap.text: dialog.model.periodLine
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodySmall
            color: dialog.theme.onSurfaceVariant
        }
        Label {
            objectName: "recordsEmpty"
            visible: dialog.model.empty
            Layout.fillWidth: true
            text: dialog.labels.empty
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.bodyMedium
            color: dialog.theme.onSurface
        }
        ListView {
            objectName: "recordsList"
            visible: dialog.model.snapshot.showsContent && !dialog.model.empty
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            model: dialog.model.records
            boundsBehavior: Flickable.StopAtBounds

            delegate: Column {
                required property var model
                required property int index
                objectName: "recordRow"
                width: ListView.view.width

                Rectangle {
                    visible: index > 0
                    width: parent.width
                    height: 1
                    color: dialog.theme.outlineVariant
                }
                RowLayout {
                    width: parent.width
                    spacing: 12

                    AppIcon {
                        name: "schedule"
                        size: 20
                        color: dialog.theme.onSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        spacing: 0

                        Label {
                            Layout.fillWidth: true
                            TextWrap.line: model.title
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyMedium
                            font.weight: Font.DemiBold
                            color: dialog.theme.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            TextWrap.text: model.subtitle
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodySmall
                            color: dialog.theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
