import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.WorkReports

// The forms of a stop or of the route's close; layout only.
Page {
    id: page

    required property TaskFormsScreen model
    readonly property var theme: AppAppearance.theme
    readonly property real cardWidth: Math.min(width - 2 * 16, 720)

    background: null
    header: ScreenAppBar {
        objectName: "formsAppBar"
        title: page.model.title
        onBack: page.model.goBack()
    }

    ListView {
        id: list
        objectName: "formsList"
        anchors.fill: parent
        model: page.model.forms
        topMargin: 16
        bottomMargin: 24
        spacing: 10

        header: Item {
            width: list.width
            height: hintBox.height + 14

            Rectangle {
                id: hintBox
                x: (list.width - width) / 2
                width: page.cardWidth
                height: hintText.implicitHeight + 28
                radius: 12
                color: OperationVisuals.tint(page.theme.secondary, 0.14, page.theme.surface)
                Label {
                    id: hintText
                    x: 14
                    y: 14
                    width: parent.width - 28
                    TextWrap.text: page.model.hint
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyMedium
                    color: page.theme.onSurface
                }
            }
        }
        delegate: ItemDelegate {
            required property int index
            required property var model
            objectName: "formCard"
            x: (list.width - width) / 2
            width: page.cardWidth
            padding: 14
            onClicked: page.model.openAt(index)
            background: Rectangle {
                radius: page.theme.cardRadius
                color: page.theme.cardColor
                border.color: page.theme.cardBorderColor
                border.width: page.theme.cardBorderWidth
            }
            contentItem: RowLayout {
                spacing: 14
                AppIcon {
                    name: model.icon
                    color: page.theme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        TextWrap.text: model.title
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.titleMedium
                        font.weight: Font.Bold
                        color: page.theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        TextWrap.text: page.model.hint
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyMedium
                        color: page.theme.onSurfaceVariant
                    }
                }
                AppIcon {
                    name: "chevron_right"
                    color: page.theme.onSurfaceVariant
                }
            }
        }
    }
}
