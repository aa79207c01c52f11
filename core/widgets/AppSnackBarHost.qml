import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// Draws the root messenger's snack bar, floating at the bottom over the visible screen and its
// sheets and dialogs, above every bar the user presses there (the quick bar, bottom actions,
// floating buttons: SnackBarClearance.keepClear) that it would lie over. Only the bar takes input, never the keys: a
// tap on it (its action aside) hides it, so it covers what lies under it no longer than the
// user lets it.
Item {
    id: root

    required property AppMessenger messenger
    readonly property var theme: AppAppearance.theme

    anchors.fill: parent

    SnackBarClearance {
        id: clearance
        item: root
        active: root.messenger.visible
        barWidth: snackBar.width
        barHeight: snackBar.item ? snackBar.item.height : 48
        restMargin: root.messenger.floating ? 16 : 0
    }

    // Made while a snack bar shows: the first frame of a start has none to draw.
    Loader {
        id: snackBar
        active: root.messenger.visible
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: clearance.restMargin + clearance.bottomInset
        width: Math.min(parent.width - 32, 640)

        sourceComponent: Component {
            Rectangle {
                id: bar
                objectName: "snackBar"
                height: Math.max(48, row.implicitHeight + 12)
                radius: root.theme.snackBarRadius
                color: root.messenger.backgroundColor.valid ? root.messenger.backgroundColor : root.theme.snackBarColor
                border.color: root.messenger.backgroundColor.valid ? root.messenger.backgroundColor : root.theme.outline
                border.width: 1

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.messenger.hideCurrentSnackBar()
                }
                Row {
                    id: row
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 8

                    AppIcon {
                        id: icon
                        visible: root.messenger.icon.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.messenger.icon
                        size: 20
                        color: text.color
                    }
                    Label {
                        id: text
                        width: row.width - (action.visible ? action.width + row.spacing : 0)
                               - (icon.visible ? icon.width + row.spacing : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        TextWrap.text: root.messenger.text
                        textFormat: Text.PlainText
                        color: root.messenger.foregroundColor.valid ? root.messenger.foregroundColor : root.theme.onSurface
                    }
                    Button {
                        id: action
                        visible: root.messenger.actionLabel.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        flat: true
                        focusPolicy: Qt.NoFocus // the keys stay with the sheet or page under it
                        text: root.messenger.actionLabel
                        font.weight: Font.Bold
                        font.capitalization: Font.MixedCase
                        Material.foreground: root.messenger.foregroundColor.valid ? root.messenger.foregroundColor
                                                                                   : root.theme.primary
                        onClicked: root.messenger.triggerAction()

                        contentItem: Text {
                            TextWrap.line: action.text
                            textFormat: Text.PlainText
                            font: action.font
                            color: action.Material.foreground
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
