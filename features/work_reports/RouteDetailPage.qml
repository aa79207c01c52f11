import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.WorkReports

// One route: its task, the map of its stops, the directions and the stop cards; layout only.
Page {
    id: page

    required property RouteDetailScreen model
    readonly property var labels: model.labels
    readonly property var theme: AppAppearance.theme
    readonly property real cardWidth: Math.min(width - 2 * 16, 720)

    background: null
    header: ScreenAppBar {
        objectName: "routeAppBar"
        title: page.labels.title
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "routeSpinner"
        anchors.centerIn: parent
        visible: page.model.snapshot.waiting
    }

    RouteMessage {
        objectName: "routeFailed"
        visible: !page.model.snapshot.waiting && page.model.snapshot.failed
        anchors.centerIn: parent
        width: page.cardWidth
        message: page.labels.failed
        actionLabel: page.labels.retry
        onAction: page.model.retry()
    }

    ColumnLayout {
        visible: !page.model.snapshot.waiting && page.model.snapshot.showsContent
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            objectName: "routeHeader"
            Layout.fillWidth: true
            Layout.leftMargin: (page.width - page.cardWidth) / 2
            Layout.rightMargin: (page.width - page.cardWidth) / 2
            Layout.topMargin: 16
            Layout.bottomMargin: 12
            spacing: 10

            Label {
                objectName: "routeTitle"
                Layout.fillWidth: true
                TextWrap.text: page.model.taskTitle
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.headlineSmall
                font.weight: Font.Black
                color: page.theme.onSurface
            }
            WholeText {
                visible: page.model.showsNotes
                Layout.fillWidth: true
                text: page.model.notes
                font.pixelSize: TypeScale.bodyMedium
                color: page.theme.onSurfaceVariant
            }
            Item {
                objectName: "routeMapFrame"
                visible: page.model.showsMap
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? 220 : 0
                Accessible.role: Accessible.Graphic
                Accessible.name: page.model.mapName

                RouteMapItem {
                    id: map
                    objectName: "routeMap"
                    anchors.fill: parent
                    cornerRadius: 16
                    stops: page.model.mapStops
                    tileSource: page.model.tileSource
                    lineColor: page.theme.primary
                    markerTextColor: page.theme.onPrimary
                }
                PinchHandler {
                    target: null
                    property real last: 1
                    onActiveChanged: last = 1
                    // Each doubling or halving of the pinch is one zoom step.
                    onScaleChanged: {
                        if (scale / last >= 2) { map.zoomBy(1); last = scale }
                        else if (scale / last <= 0.5) { map.zoomBy(-1); last = scale }
                    }
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    width: attribution.implicitWidth + 8
                    height: attribution.implicitHeight + 4
                    radius: 4
                    color: Qt.rgba(1, 1, 1, 0.8)
                    Label {
                        id: attribution
                        anchors.centerIn: parent
                        text: page.labels.attribution
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: "#212121"
                    }
                }
            }
            AppButton {
                objectName: "openRoute"
                Layout.fillWidth: true
                iconName: "navigation"
                text: page.labels.openRoute
                onClicked: page.model.openRouteDirections()
            }
            AppButton {
                objectName: "closingForms"
                visible: page.model.showsClosing
                Layout.fillWidth: true
                filled: false
                text: page.model.closingLabel
                onClicked: page.model.openClosingForms()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: page.theme.dividerColor
        }
        ListView {
            id: stops
            objectName: "stopList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.model.stops
            topMargin: 12
            bottomMargin: 24
            spacing: 10
            delegate: Rectangle {
                required property int index
                required property var model
                objectName: "stopCard"
                x: (stops.width - width) / 2
                width: page.cardWidth
                height: stopColumn.implicitHeight + 28
                radius: page.theme.cardRadius
                color: page.theme.cardColor
                border.color: page.theme.cardBorderColor
                border.width: page.theme.cardBorderWidth

                ColumnLayout {
                    id: stopColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 14

                        Rectangle {
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            radius: 18
                            color: OperationVisuals.tint(page.theme.primary, 0.14, page.theme.surface)
                            Label {
                                anchors.centerIn: parent
                                TextWrap.line: model.number
                                textFormat: Text.PlainText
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
                                TextWrap.text: model.subtitle
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.bodyMedium
                                color: page.theme.onSurfaceVariant
                            }
                        }
                        AppIconButton {
                            objectName: "stopDirections"
                            iconName: "directions"
                            color: page.theme.primary
                            text: page.labels.openStop
                            onClicked: page.model.openStopDirections(index)
                        }
                    }
                    Rectangle {
                        visible: model.formCount > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: page.theme.dividerColor
                    }
                    Label {
                        visible: model.formCount > 0
                        Layout.fillWidth: true
                        TextWrap.text: model.formsLine
                        textFormat: Text.PlainText
                        font.pixelSize: TypeScale.bodyMedium
                        color: page.theme.onSurface
                    }
                    AppButton {
                        objectName: "stopForms"
                        visible: model.formCount > 0
                        Layout.fillWidth: true
                        filled: false
                        text: page.labels.completeStop
                        onClicked: page.model.openStopForms(index)
                    }
                }
            }
        }
    }
}
