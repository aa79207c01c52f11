import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Auth

// "Destinos CRM": the device's destinations as cards, or the empty state; layout only.
Page {
    id: page

    required property DestinationSettingsScreen model
    readonly property var theme: AppAppearance.theme
    readonly property bool hasDestinations: !model.loading && !model.loadFailed && model.destinations.count > 0

    background: null

    header: ScreenAppBar {
        title: "Destinos CRM"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    // Reading the stored destinations failed.
    Column {
        objectName: "loadFailure"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        visible: page.model.loadFailed && !page.model.loading

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: "No se han podido leer los destinos guardados en este dispositivo."
            color: page.theme.onSurfaceVariant
        }
        AppButton {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Reintentar"
            iconName: "refresh"
            onClicked: page.model.reload()
        }
    }

    // No destinations yet.
    Flickable {
        id: emptyState
        objectName: "emptyState"
        anchors.fill: parent
        visible: !page.model.loading && !page.model.loadFailed && page.model.destinations.count === 0
        contentHeight: Math.max(height, emptyColumn.implicitHeight + 48)
        clip: true

        ColumnLayout {
            id: emptyColumn
            width: Math.min(emptyState.width - 48, 520)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (emptyState.height - implicitHeight) / 2)
            spacing: 16

            OperationSectionHeader {
                title: "Destinos CRM"
                subtitle: "Añade el espacio de trabajo al que quieres acceder desde este dispositivo."
            }
            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "qr_code_scanner"
                size: 52
                color: page.theme.primary
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "Escanea el QR del acceso web o añade la URL de tu CRM."
                color: page.theme.onSurfaceVariant
            }
            AppButton {
                objectName: "emptyScanButton"
                Layout.alignment: Qt.AlignHCenter
                outlined: true
                text: "Escanear QR"
                iconName: "qr_code_scanner"
                onClicked: page.model.scan()
            }
            AppButton {
                objectName: "emptyAddButton"
                Layout.alignment: Qt.AlignHCenter
                filled: false
                text: "Añadir URL manual"
                iconName: "add_link"
                onClicked: page.model.addManually()
            }
            CustomerAccountCard {
                Layout.fillWidth: true
                onCreate: page.model.createOwnCrm()
            }
        }
    }

    ListView {
        id: list
        objectName: "destinationList"
        anchors.fill: parent
        anchors.margins: 16
        anchors.bottomMargin: 0
        visible: page.hasDestinations
        model: page.model.destinations
        spacing: 10
        clip: true

        header: Item {
            width: list.width
            height: listHeader.implicitHeight + 10

            OperationSectionHeader {
                id: listHeader
                width: parent.width
                title: "Destinos CRM"
                subtitle: "Elige a qué espacio quieres acceder desde este dispositivo."
            }
        }
        footer: Item { width: list.width; height: 100 }

        delegate: DestinationCard {
            width: list.width
            onSelected: page.model.selectAt(index)
            onEditRequested: page.model.editAt(index)
            onRemoveRequested: page.model.removeAt(index)
        }
    }

    footer: Rectangle {
        visible: page.hasDestinations
        SnackBarClearance.keepClear: true
        implicitHeight: buttons.implicitHeight + 16
        color: page.theme.surface

        Rectangle { // top border
            width: parent.width
            height: 1
            color: page.theme.outlineVariant
        }
        Flow {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(parent.width - 16, implicitWidthOfButtons)
            spacing: 8
            readonly property real implicitWidthOfButtons:
                addButton.implicitWidth + scanButton.implicitWidth + createButton.implicitWidth + 2 * spacing

            AppButton {
                id: addButton
                objectName: "footerAddButton"
                filled: false
                text: "Añadir URL manual"
                iconName: "add_link"
                onClicked: page.model.addManually()
            }
            AppButton {
                id: scanButton
                objectName: "footerScanButton"
                filled: false
                text: "Escanear QR"
                iconName: "qr_code_scanner"
                onClicked: page.model.scan()
            }
            AppButton {
                id: createButton
                objectName: "footerCreateButton"
                filled: false
                text: "Crear CRM"
                iconName: "add_business"
                onClicked: page.model.createOwnCrm()
            }
        }
    }
}
