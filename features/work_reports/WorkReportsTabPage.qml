import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.WorkReports

// The routes section of the staff home; layout only.
Item {
    id: page

    required property WorkReportsTab model
    readonly property var labels: model.labels
    readonly property var theme: AppAppearance.theme
    readonly property real cardWidth: Math.min(width - 2 * 16, 720)

    component Launcher: OperationActionCard {
        objectName: "freeReportLauncher"
        title: page.labels.freeReportTitle
        subtitle: page.labels.freeReportSubtitle
        icon: "add_task"
        color: page.theme.primary
        onTapped: page.model.startFreeReport()
    }

    ProgressSpinner {
        objectName: "routesSpinner"
        anchors.centerIn: parent
        visible: page.model.snapshot.waiting
    }

    RouteMessage {
        objectName: "routesFailed"
        visible: !page.model.snapshot.waiting && page.model.snapshot.failed
        anchors.centerIn: parent
        width: page.cardWidth
        message: page.model.snapshot.failureText
        actionLabel: page.labels.retry
        onAction: page.model.retry()
    }

    ColumnLayout {
        objectName: "routesEmpty"
        visible: !page.model.snapshot.waiting && page.model.empty
        x: (page.width - width) / 2
        y: 16
        width: page.cardWidth
        height: page.height - 32
        spacing: 12

        OperationSectionHeader {
            Layout.fillWidth: true
            title: page.labels.title
            subtitle: page.labels.subtitle
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            RouteMessage {
                anchors.centerIn: parent
                width: parent.width
                message: page.labels.empty
                actionLabel: page.labels.refresh
                onAction: page.model.retry()
            }
        }
        Launcher {
            visible: page.model.canFreeReport
            Layout.fillWidth: true
        }
    }

    Loader {
        anchors.fill: parent
        active: !page.model.snapshot.waiting && page.model.snapshot.showsContent && !page.model.empty
        sourceComponent: PullToRefreshList {
            id: list
            objectName: "routesList"
            refresher: page.model.refresher
            model: page.model.routes
            topMargin: 16
            bottomMargin: 24
            spacing: 12

            header: Column {
                x: (list.width - width) / 2
                width: page.cardWidth
                spacing: 12
                bottomPadding: 12

                OperationSectionHeader {
                    width: parent.width
                    title: page.labels.title
                    subtitle: page.labels.subtitle
                }
                Launcher {
                    visible: page.model.canFreeReport
                    cardWidth: parent.width
                }
            }
            delegate: ItemDelegate {
                required property int index
                required property var model
                objectName: "routeCard"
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

                    Rectangle {
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        radius: 24
                        color: OperationVisuals.tint(page.theme.primary, 0.14, page.theme.surface)
                        Label {
                            anchors.centerIn: parent
                            TextWrap.line: model.progress
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.labelLarge
                            font.weight: Font.Bold
                            color: page.theme.primary
                        }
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
                            TextWrap.text: model.dateLine
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyMedium
                            color: page.theme.onSurfaceVariant
                        }
                        Label {
                            Layout.fillWidth: true
                            TextWrap.text: model.formsLine
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyMedium
                            color: page.theme.secondary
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
}
