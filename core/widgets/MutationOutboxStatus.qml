import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The home shell's "Sincronización" tile: a list row in a rounded outline telling how many
// creations wait in the outbox. A tap reads again and opens "Cambios pendientes".
T.AbstractButton {
    id: control

    required property MutationOutboxStatusModel model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 320
    implicitHeight: Math.max(56, row.implicitHeight + 16)
    Accessible.name: title.text + ". " + subtitle.text
    onClicked: model.tap()
    Component.onCompleted: model.reload()

    background: Rectangle {
        radius: 16
        color: control.down ? Qt.rgba(control.theme.onSurface.r, control.theme.onSurface.g,
                                      control.theme.onSurface.b, 0.08)
                            : "transparent"
        border.width: 1
        border.color: control.theme.outlineVariant
    }

    contentItem: Item {
        Row {
            id: row
            x: 16
            width: parent.width - 16 - 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16

            Item {
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter

                ProgressSpinner {
                    objectName: "tileSpinner"
                    anchors.centerIn: parent
                    visible: control.model.indicator === MutationOutboxStatusModel.Loading
                    width: 22
                    height: 22
                    strokeWidth: 2
                }
                AppIcon {
                    objectName: "tileIcon"
                    anchors.centerIn: parent
                    visible: control.model.indicator !== MutationOutboxStatusModel.Loading
                    name: control.model.indicator === MutationOutboxStatusModel.Unreadable ? "lock"
                        : control.model.indicator === MutationOutboxStatusModel.Synced ? "cloud_done"
                        : "sync_problem"
                    // The themes have no tertiary colour: secondary stands in.
                    color: control.model.indicator === MutationOutboxStatusModel.Unreadable ? control.theme.error
                         : control.model.indicator === MutationOutboxStatusModel.Synced ? control.theme.primary
                         : control.theme.secondary
                }
            }
            Column {
                width: row.width - 24 - chevron.width - 2 * row.spacing
                anchors.verticalCenter: parent.verticalCenter

                Label {
                    id: title
                    width: parent.width
                    text: "Sincronización"
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyLarge
                    color: control.theme.onSurface
                }
                Label {
                    id: subtitle
                    objectName: "tileSubtitle"
                    width: parent.width
                    TextWrap.text: control.model.subtitle
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: TypeScale.bodyMedium
                    color: control.theme.onSurfaceVariant
                }
            }
            AppIcon {
                id: chevron
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                color: control.theme.onSurfaceVariant
            }
        }
    }

    FocusRing {
        controlRadius: 16
    }
}
