import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The member picker sheet: the title with "Listo", a search field and the directory with a
// check box per member.
Item {
    id: root

    required property MemberPickerSheetModel model
    readonly property var theme: AppAppearance.theme

    implicitWidth: 360
    implicitHeight: (Window.window ? Window.window.height : 640) * 0.72
    focus: true
    Material.accent: theme.primary

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 12
        spacing: 12

        RowLayout {
            Layout.fillWidth: true

            Label {
                Layout.fillWidth: true
                TextWrap.line: root.model.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.titleLarge
                color: root.theme.onSurface
            }
            AppButton {
                objectName: "doneButton"
                filled: false
                text: "Listo"
                onClicked: root.model.done()
            }
        }

        SearchField {
            objectName: "memberSearch"
            Layout.fillWidth: true
            label: "Buscar miembro"
            text: root.model.searchText
            onEdited: (text) => root.model.searchText = text
            onCleared: root.model.searchText = ""
            Component.onCompleted: input.forceActiveFocus()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                objectName: "memberList"
                anchors.fill: parent
                clip: true
                model: root.model.members

                delegate: Item {
                    id: member
                    required property int index
                    required property string name
                    required property string email
                    required property bool checked

                    width: ListView.view.width
                    implicitHeight: Math.max(56, texts.implicitHeight + 16) + divider.height

                    Rectangle {
                        id: divider
                        visible: member.index > 0
                        width: parent.width
                        height: visible ? 1 : 0
                        color: root.theme.dividerColor
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.topMargin: divider.height

                        Column {
                            id: texts
                            Layout.fillWidth: true

                            Label {
                                width: parent.width
                                TextWrap.line: member.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: TypeScale.bodyLarge
                                color: root.theme.onSurface
                            }
                            Label {
                                width: parent.width
                                visible: member.email.length > 0
                                TextWrap.line: member.email
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: TypeScale.bodyMedium
                                color: root.theme.onSurfaceVariant
                            }
                        }
                        CheckBox {
                            objectName: "memberCheck"
                            checked: member.checked
                            onToggled: root.model.setChecked(member.index, checked)
                        }
                    }
                }
            }

            Label {
                objectName: "noMatches"
                visible: root.model.noMatches
                anchors.centerIn: parent
                text: "No hay miembros que coincidan."
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }
    }
}
