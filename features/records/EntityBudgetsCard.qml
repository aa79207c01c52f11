import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Records

// A contact's budgets on its profile: the first four and the add button; layout only.
Rectangle {
    id: root

    required property EntityBudgets model
    readonly property var theme: AppAppearance.theme
    readonly property color accent: "#4CA878"

    visible: model.shown
    implicitHeight: visible ? content.implicitHeight + 2 * 16 : 0
    radius: 20
    color: theme.cardColor
    border.width: 1
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.55)

    Column {
        id: content
        x: 16
        y: 16
        width: parent.width - 2 * 16
        spacing: 8

        Item {
            width: parent.width
            height: 40

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "request_quote"
                    size: 22
                    color: root.accent
                }
                Label {
                    objectName: "budgetsTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Presupuestos"
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: root.accent
                }
            }
            AppIconButton {
                objectName: "newBudgetButton"
                visible: root.model.canCreate
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "add"
                text: "Nuevo presupuesto"
                color: root.accent
                onClicked: root.model.create()
            }
        }
        ProgressSpinner {
            objectName: "budgetsSpinner"
            visible: root.model.loading
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Label {
            objectName: "noBudgets"
            visible: root.model.empty
            width: parent.width
            text: "No hay presupuestos vinculados."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurfaceVariant
        }
        Repeater {
            model: root.model.rows

            Item {
                id: row
                required property var modelData
                required property int index
                width: content.width
                height: 52

                AppIcon {
                    id: doc
                    anchors.verticalCenter: parent.verticalCenter
                    name: "description"
                    size: 22
                    color: row.modelData.color
                }
                Column {
                    anchors.left: doc.right
                    anchors.leftMargin: 10
                    anchors.right: chevron.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Label {
                        width: parent.width
                        TextWrap.line: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: TypeScale.bodyLarge
                        font.weight: Font.DemiBold
                        color: root.theme.onSurface
                    }
                    Label {
                        width: parent.width
                        TextWrap.line: row.modelData.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: TypeScale.bodySmall
                        color: root.theme.onSurfaceVariant
                    }
                }
                AppIcon {
                    id: chevron
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    size: 20
                    color: root.theme.onSurfaceVariant
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: row.modelData.opens
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: root.model.open(row.index)
                }
            }
        }
        Label {
            objectName: "moreBudgets"
            visible: root.model.more.length > 0
            TextWrap.line: root.model.more
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.bodySmall
            color: root.theme.onSurfaceVariant
        }
    }
}
