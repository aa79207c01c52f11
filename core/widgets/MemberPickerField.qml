import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The form row that picks staff members: its title, the names chosen (or the directory's
// state) and a chevron. A tap opens the searchable picker sheet once the directory is there.
T.AbstractButton {
    id: control
    // Pressable under a snack bar, which floats above it.
    SnackBarClearance.keepClear: true

    required property MemberPickerFieldModel model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 320
    implicitHeight: Math.max(56, row.implicitHeight + 16)
    enabled: model.looksEnabled
    opacity: enabled ? 1 : 0.38
    Accessible.name: title.text + ". " + subtitle.text
    onClicked: model.tap()

    background: Rectangle {
        color: control.down ? Qt.rgba(control.theme.onSurface.r, control.theme.onSurface.g,
                                      control.theme.onSurface.b, 0.08)
                            : "transparent"
    }

    contentItem: Item {
        Row {
            id: row
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "group"
                color: control.theme.onSurfaceVariant
            }
            Column {
                width: row.width - 2 * 24 - 2 * row.spacing
                anchors.verticalCenter: parent.verticalCenter

                Label {
                    id: title
                    width: parent.width
                    TextWrap.line: control.model.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: TypeScale.bodyLarge
                    color: control.theme.onSurface
                }
                Label {
                    id: subtitle
                    objectName: "pickerSubtitle"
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
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                color: control.theme.onSurfaceVariant
            }
        }
    }

    FocusRing {
        controlRadius: 12
    }
}
