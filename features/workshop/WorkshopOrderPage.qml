import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Workshop

// One repair order: header with its actions, reception information, estimate, parts, labour
// and recent activity; layout only.
Page {
    id: page

    required property WorkshopOrderScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "orderAppBar"
        title: page.model.barTitle
        onBack: page.model.goBack()

        AppIconButton {
            objectName: "orderRefresh"
            iconName: "refresh"
            text: "Actualizar"
            color: page.theme.onSurface
            onClicked: page.model.refresh()
        }
    }

    component Pair: Column {
        required property var modelData
        width: parent ? parent.width : 0
        spacing: 2

        Label {
            width: parent.width
            TextWrap.line: modelData.title
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.labelMedium
            color: page.theme.onSurfaceVariant
        }
        Label {
            objectName: "pairValue"
            width: parent.width
            TextWrap.text: modelData.subtitle
            textFormat: Text.PlainText
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: TypeScale.bodyMedium
            color: page.theme.onSurface
        }
    }

    // Given its text by `TextWrap.text`, which also sets how it wraps.
    component Note: Label {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.bodyMedium
        color: page.theme.onSurfaceVariant
    }

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        errorMessage: page.model.labels.failed
        onRetry: page.model.refresh()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "orderList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: page.model.hasOrder ? 1 : 0
                topMargin: 16
                bottomMargin: 24
                emptyState: Component {
                    Item {
                        width: list.width
                        height: list.height - 40
                        Label {
                            objectName: "orderNotFound"
                            anchors.centerIn: parent
                            text: page.model.labels.notFound
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyLarge
                            color: page.theme.onSurfaceVariant
                        }
                    }
                }

                delegate: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    spacing: 12

                    ElevatedSurface {
                        objectName: "orderHeader"
                        width: parent.width
                        implicitHeight: headerColumn.implicitHeight + 2 * 16
                        height: implicitHeight
                        radius: 18
                        color: page.theme.cardColor
                        elevation: page.theme.cardElevation
                        shadowColor: page.theme.cardShadowColor
                        clip: true

                        ProgressBar {
                            objectName: "changeProgress"
                            width: parent.width
                            visible: page.model.busy
                            indeterminate: true
                        }
                        Column {
                            id: headerColumn
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 10

                            Label {
                                objectName: "orderPlate"
                                width: parent.width
                                TextWrap.line: page.model.plate
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: TypeScale.headlineSmall
                                font.weight: Font.Black
                                color: page.theme.onSurface
                            }
                            Label {
                                width: parent.width
                                TextWrap.text: page.model.clientLine
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.bodyMedium
                                color: page.theme.onSurfaceVariant
                            }
                            Flow {
                                width: parent.width
                                spacing: 8

                                AppChip {
                                    objectName: "statusChip"
                                    text: page.model.statusChip
                                    checkable: false
                                }
                                AppChip {
                                    objectName: "priorityChip"
                                    text: page.model.priorityChip
                                    checkable: false
                                }
                                AppChip {
                                    objectName: "deliveryChip"
                                    visible: page.model.deliveryChip.length > 0
                                    text: page.model.deliveryChip
                                    checkable: false
                                }
                            }
                            Flow {
                                width: parent.width
                                spacing: 8
                                visible: page.model.showsStatusButton || page.model.showsPlanButton
                                         || page.model.showsNoteButton

                                AppButton {
                                    objectName: "statusButton"
                                    visible: page.model.showsStatusButton
                                    iconName: "swap_horiz"
                                    text: page.model.labels.status
                                    onClicked: page.model.changeStatus()
                                }
                                AppButton {
                                    objectName: "planButton"
                                    visible: page.model.showsPlanButton
                                    filled: false
                                    outlined: true
                                    iconName: "event"
                                    text: page.model.labels.plan
                                    onClicked: page.model.plan()
                                }
                                AppButton {
                                    objectName: "noteButton"
                                    visible: page.model.showsNoteButton
                                    filled: false
                                    outlined: true
                                    iconName: "note_add"
                                    text: page.model.labels.note
                                    onClicked: page.model.note()
                                }
                            }
                        }
                    }

                    WorkshopSection {
                        objectName: "infoCard"
                        width: parent.width
                        title: page.model.labels.infoTitle
                        icon: "info"

                        Repeater {
                            model: page.model.infoLines
                            delegate: Pair {}
                        }
                    }

                    WorkshopSection {
                        objectName: "estimateCard"
                        width: parent.width
                        title: page.model.labels.estimateTitle
                        icon: "receipt"

                        Note {
                            objectName: "estimateSentence"
                            visible: page.model.estimateEmpty
                            TextWrap.text: page.model.estimateSentence
                        }
                        Repeater {
                            model: page.model.estimateEmpty ? [] : page.model.estimateLines
                            delegate: Pair {}
                        }
                    }

                    WorkshopSection {
                        objectName: "partsCard"
                        width: parent.width
                        title: page.model.labels.partsTitle
                        icon: "build"

                        Note {
                            visible: page.model.parts.length === 0
                            TextWrap.text: page.model.labels.noParts
                        }
                        Repeater {
                            model: page.model.parts
                            delegate: Item {
                                required property var modelData
                                required property int index
                                objectName: "partTile"
                                width: parent ? parent.width : 0
                                height: partTexts.implicitHeight + 8

                                Column {
                                    id: partTexts
                                    y: 4
                                    width: parent.width - (chevron.visible ? chevron.width + 8 : 0)
                                    spacing: 2

                                    Label {
                                        width: parent.width
                                        TextWrap.line: modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: TypeScale.bodyLarge
                                        color: page.theme.onSurface
                                    }
                                    Label {
                                        width: parent.width
                                        TextWrap.text: modelData.subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodySmall
                                        color: page.theme.onSurfaceVariant
                                    }
                                }
                                AppIcon {
                                    id: chevron
                                    objectName: "partChevron"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: page.model.partsTappable
                                    name: "chevron_right"
                                    size: 22
                                    color: page.theme.onSurfaceVariant
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: page.model.partsTappable
                                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                    onClicked: page.model.changePart(index)
                                }
                            }
                        }
                    }

                    WorkshopSection {
                        objectName: "laborCard"
                        width: parent.width
                        visible: page.model.labor.length > 0
                        title: page.model.labels.laborTitle
                        icon: "timer"

                        Repeater {
                            model: page.model.labor
                            delegate: Item {
                                required property var modelData
                                width: parent ? parent.width : 0
                                height: laborTexts.implicitHeight

                                Column {
                                    id: laborTexts
                                    width: parent.width - rate.implicitWidth - 12
                                    spacing: 2

                                    Label {
                                        width: parent.width
                                        TextWrap.text: modelData.title
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodyLarge
                                        color: page.theme.onSurface
                                    }
                                    Label {
                                        TextWrap.line: modelData.subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodySmall
                                        color: page.theme.onSurfaceVariant
                                    }
                                }
                                Label {
                                    id: rate
                                    anchors.right: parent.right
                                    TextWrap.line: modelData.trailing
                                    textFormat: Text.PlainText
                                    font.pixelSize: TypeScale.bodyMedium
                                    font.weight: Font.DemiBold
                                    color: page.theme.onSurface
                                }
                            }
                        }
                    }

                    WorkshopSection {
                        objectName: "eventsCard"
                        width: parent.width
                        title: page.model.labels.eventsTitle
                        icon: "timeline"

                        Note {
                            visible: page.model.events.length === 0
                            TextWrap.text: page.model.labels.noEvents
                        }
                        Repeater {
                            model: page.model.events
                            delegate: Item {
                                required property var modelData
                                objectName: "eventRow"
                                width: parent ? parent.width : 0
                                height: eventTexts.implicitHeight

                                Rectangle {
                                    y: 7
                                    width: 8
                                    height: 8
                                    radius: 4
                                    color: page.theme.primary
                                }
                                Column {
                                    id: eventTexts
                                    x: 18
                                    width: parent.width - 18
                                    spacing: 2

                                    Label {
                                        width: parent.width
                                        TextWrap.text: modelData.title
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodyMedium
                                        font.weight: Font.DemiBold
                                        color: page.theme.onSurface
                                    }
                                    Label {
                                        width: parent.width
                                        visible: text.length > 0
                                        TextWrap.text: modelData.subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodySmall
                                        color: page.theme.onSurfaceVariant
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
