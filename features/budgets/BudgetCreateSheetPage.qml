import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Budgets

// The budget editor in a bottom sheet 94 % of the screen high: a spinner while the form
// loads, "Reintentar" when it failed, then the form with one card per line in a list that
// recycles its cards. Layout only.
Item {
    id: root

    required property BudgetCreateSheet model
    readonly property var theme: AppAppearance.theme
    readonly property real sheetHeightRatio: 0.94

    implicitWidth: 400
    implicitHeight: 600

    ProgressSpinner {
        objectName: "schemaSpinner"
        anchors.centerIn: parent
        visible: root.model.snapshot.showsSpinner
    }

    AppButton {
        objectName: "schemaRetry"
        anchors.centerIn: parent
        visible: root.model.snapshot.showsError
        iconName: "refresh"
        text: root.model.labels.retry
        onClicked: root.model.retry()
    }

    ListView {
        id: list
        objectName: "editorList"
        anchors.fill: parent
        visible: root.model.snapshot.showsContent
        clip: true
        reuseItems: true
        spacing: 12
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        // The foot stays 20 above the on-screen keyboard (none on a desktop).
        bottomMargin: 20 + Qt.inputMethod.keyboardRectangle.height
        model: root.model.lines

        header: Column {
            x: 20
            width: list.width - 40
            topPadding: 8
            bottomPadding: 12
            spacing: 14

            Label {
                objectName: "editorHeading"
                width: parent.width
                TextWrap.text: root.model.heading
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleLarge
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            FormTextField {
                id: titleField
                objectName: "titleField"
                width: parent.width
                model: root.model.titleField
                Component.onCompleted: if (input) input.forceActiveFocus()
            }
            FormDropDown {
                objectName: "clientField"
                width: parent.width
                model: root.model.clientField
            }
            FormDropDown {
                objectName: "prospectField"
                width: parent.width
                model: root.model.prospectField
            }
            AppButton {
                objectName: "validityButton"
                width: parent.width
                outlined: true
                iconName: "calendar_today"
                text: root.model.validityLabel + ": " + root.model.validityText
                onClicked: root.model.pickValidity()
            }
            FormTextField {
                objectName: "descriptionField"
                width: parent.width
                model: root.model.descriptionField
            }
            Item {
                width: parent.width
                height: addButton.implicitHeight

                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    TextWrap.line: root.model.itemsLabel
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.titleMedium
                    font.weight: Font.Bold
                    color: root.theme.onSurface
                }
                AppButton {
                    id: addButton
                    objectName: "addLine"
                    anchors.right: parent.right
                    outlined: true
                    iconName: "add"
                    text: root.model.labels.addLine
                    onClicked: root.model.addLine()
                }
            }
        }

        delegate: BudgetLineEditor {
            objectName: "lineEditor"
            x: 20
            width: list.width - 40
            removable: root.model.linesRemovable
            labels: root.model.labels
            onRemoveRequested: (row) => root.model.removeLine(row)
        }

        footer: Column {
            x: 20
            width: list.width - 40
            topPadding: 12
            spacing: 14

            FormTextField {
                objectName: "footerField"
                width: parent.width
                model: root.model.footerField
            }
            MobileSubmitButton {
                objectName: "saveButton"
                width: parent.width
                busy: root.model.saving
                label: root.model.submitLabel
                busyLabel: root.model.labels.savingLabel
                icon: "save"
                onPressed: root.model.submit()
            }
        }
    }
}
