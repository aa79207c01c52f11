import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Expenses

// An expense's detail in a bottom sheet: a spinner while it loads, the failure with its retry,
// then the contact, notes, lines and total. Layout only.
Item {
    id: root

    required property ExpenseDetailSheet model
    readonly property var theme: AppAppearance.theme
    readonly property bool loaded: root.model.snapshot.showsContent

    implicitWidth: 400
    implicitHeight: loaded ? body.implicitHeight + 2 * 20 : 240

    ProgressSpinner {
        objectName: "detailSpinner"
        anchors.centerIn: parent
        visible: root.model.snapshot.showsSpinner
    }

    Column {
        objectName: "detailError"
        visible: root.model.snapshot.showsError
        anchors.centerIn: parent
        width: parent.width - 2 * 24
        spacing: 14

        Label {
            objectName: "detailErrorText"
            width: parent.width
            TextWrap.text: root.model.failureMessage
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurface
        }
        AppButton {
            objectName: "detailRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "refresh"
            text: "Reintentar"
            onClicked: root.model.retry()
        }
    }

    Flickable {
        anchors.fill: parent
        visible: root.loaded
        contentHeight: body.implicitHeight + 2 * 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            x: 20
            y: 20
            width: parent.width - 2 * 20
            spacing: 12

            Column {
                Layout.fillWidth: true
                spacing: 4

                Label {
                    objectName: "detailTitle"
                    width: parent.width
                    TextWrap.text: root.model.title
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleLarge
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                Label {
                    objectName: "detailSubtitle"
                    width: parent.width
                    TextWrap.text: root.model.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.bodyMedium
                    color: root.theme.onSurfaceVariant
                }
            }
            AppChip {
                objectName: "detailContact"
                visible: root.model.contact.length > 0
                iconName: "person"
                text: root.model.contact
                enabled: false
            }
            WholeText {
                objectName: "detailDescription"
                Layout.fillWidth: true
                visible: root.model.description.length > 0
                text: root.model.description
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
            Label {
                Layout.topMargin: 4
                text: "Líneas"
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Repeater {
                model: root.model.lines

                delegate: ColumnLayout {
                    required property int index
                    required property string title
                    required property string category
                    required property string amount
                    objectName: "detailLine"
                    Layout.fillWidth: true
                    spacing: 8

                    Rectangle {
                        visible: index > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: root.theme.dividerColor
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        Column {
                            Layout.fillWidth: true
                            spacing: 2

                            Label {
                                width: parent.width
                                TextWrap.text: title
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.bodyLarge
                                color: root.theme.onSurface
                            }
                            Label {
                                width: parent.width
                                TextWrap.text: category
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.bodySmall
                                color: root.theme.onSurfaceVariant
                            }
                        }
                        Label {
                            objectName: "lineAmount"
                            Layout.alignment: Qt.AlignTop
                            TextWrap.line: amount
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyMedium
                            font.weight: Font.DemiBold
                            color: root.theme.onSurface
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: root.theme.dividerColor
            }
            RowLayout {
                Layout.fillWidth: true

                Label {
                    Layout.fillWidth: true
                    text: "Total"
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                Label {
                    objectName: "detailTotal"
                    TextWrap.line: root.model.total
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleLarge
                    font.weight: Font.Bold
                    color: root.model.totalColor
                }
            }
            AppButton {
                objectName: "editButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: root.model.editVisible
                iconName: "edit"
                text: "Editar gasto"
                onClicked: root.model.editExpense()
            }
        }
    }
}
