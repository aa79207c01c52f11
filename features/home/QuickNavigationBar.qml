import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Home

// The quick bar along the bottom: one equal-width entry per quick section, the icon over the
// title; the selected one tinted in the primary colour with a bold title.
Rectangle {
    id: bar

    required property HomeSectionListModel sections
    readonly property var theme: AppAppearance.theme

    signal sectionTapped(var uid)

    implicitHeight: theme.navigationBarHeight
    SnackBarClearance.keepClear: true
    color: theme.drawerColor

    Rectangle {
        width: parent.width
        height: 1
        color: bar.theme.dividerColor
    }

    Row {
        anchors.fill: parent

        Repeater {
            model: bar.sections

            delegate: T.AbstractButton {
                id: entry

                required property var uid
                required property string title
                required property string glyph
                required property bool selected

                objectName: "quickEntry"
                width: bar.width / Math.max(1, bar.sections.count)
                height: bar.height
                text: title
                Accessible.role: Accessible.Button
                Accessible.name: title
                Accessible.selectable: true
                Accessible.selected: selected
                onClicked: bar.sectionTapped(uid)
                // Enter and Return work it as Space does.
                Keys.onReturnPressed: entry.clicked()
                Keys.onEnterPressed: entry.clicked()

                contentItem: Item {
                    Rectangle {
                        id: indicator
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        width: 56
                        height: 30
                        radius: 15
                        color: entry.selected ? bar.theme.navigationIndicatorColor
                             : entry.down ? Qt.rgba(bar.theme.onSurface.r, bar.theme.onSurface.g, bar.theme.onSurface.b, 0.08)
                             : "transparent"

                        AppIcon {
                            anchors.centerIn: parent
                            name: entry.glyph
                            size: bar.theme.navigationIconSize
                            color: entry.selected ? bar.theme.navigationSelectedColor
                                                  : bar.theme.navigationUnselectedColor
                        }
                    }
                    Label {
                        anchors.top: indicator.bottom
                        anchors.topMargin: 4
                        x: 4
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        TextWrap.line: entry.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: TypeScale.labelMedium
                        font.weight: entry.selected ? bar.theme.navigationSelectedWeight
                                                    : bar.theme.navigationUnselectedWeight
                        color: entry.selected ? bar.theme.navigationSelectedColor
                                              : bar.theme.navigationUnselectedColor
                    }
                }

                // Inside the entry: the bar lies at the window's edge and the entries touch.
                FocusRing {
                    controlRadius: 16
                    inside: true
                }
            }
        }
    }
}
