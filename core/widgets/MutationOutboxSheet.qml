import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// "Cambios pendientes": every outbox entry with its state, a discard button on the entries
// held for review and, below the list, the retry button.
Item {
    id: root

    required property MutationOutboxSheetModel model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 360
    implicitHeight: (Window.window ? Window.window.height : 640) * 0.72

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 20
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Cambios pendientes"
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleLarge
            font.weight: Font.Bold
            color: root.theme.onSurface
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "sheetEmptyState"
                visible: !root.model.hasEntries
                anchors.centerIn: parent
                width: parent.width
                spacing: 12

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: root.model.failed ? "lock" : "cloud_done"
                    size: 42
                    color: root.theme.onSurface
                }
                Label {
                    width: parent.width
                    TextWrap.text: root.model.emptyText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: TypeScale.bodyMedium
                    color: root.theme.onSurface
                }
            }

            ListView {
                objectName: "sheetEntries"
                visible: root.model.hasEntries
                anchors.fill: parent
                clip: true
                model: root.model.entries

                delegate: Item {
                    id: entry
                    required property int index
                    required property string label
                    required property string details
                    required property bool requiresReview

                    width: ListView.view.width
                    implicitHeight: Math.max(56, texts.implicitHeight + 16) + divider.height

                    Rectangle {
                        id: divider
                        visible: entry.index > 0
                        width: parent.width
                        height: visible ? 1 : 0
                        color: root.theme.dividerColor
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.topMargin: divider.height
                        spacing: 16

                        AppIcon {
                            name: entry.requiresReview ? "error" : "schedule_send"
                            color: root.theme.onSurfaceVariant
                        }
                        Column {
                            id: texts
                            Layout.fillWidth: true

                            Label {
                                width: parent.width
                                TextWrap.line: entry.label
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: TypeScale.bodyLarge
                                color: root.theme.onSurface
                            }
                            Label {
                                objectName: "entryDetails"
                                width: parent.width
                                TextWrap.text: entry.details
                                textFormat: Text.PlainText
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                font.pixelSize: TypeScale.bodyMedium
                                color: root.theme.onSurfaceVariant
                            }
                        }
                        AppIconButton {
                            objectName: "discardButton"
                            visible: entry.requiresReview
                            iconName: "delete"
                            text: "Descartar cambio local"
                            onClicked: root.model.discard(entry.index)
                        }
                    }
                }
            }
        }

        AppButton {
            objectName: "retryButton"
            visible: root.model.hasEntries
            Layout.fillWidth: true
            iconName: "sync"
            spinning: root.model.retrying
            text: root.model.retryLabel
            enabled: root.model.retryEnabled
            onClicked: root.model.retry()
        }
    }
}
