import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Timeclock

// The time-clock section of the staff home; layout only.
Item {
    id: page

    required property FichadorTab model
    readonly property var labels: model.labels
    readonly property var theme: AppAppearance.theme

    component Heading: RowLayout {
        id: heading
        property string text
        default property alias trailing: trailingHolder.data
        width: parent ? parent.width : 0
        spacing: 8

        Label {
            id: headingLabel
            Layout.fillWidth: true
            TextWrap.text: heading.text
            textFormat: Text.PlainText
            font.pixelSize: TypeScale.titleMedium
            font.weight: Font.Bold
            color: page.theme.onSurface
        }
        Row {
            id: trailingHolder
        }
    }

    component EntryList: Column {
        property alias entries: repeater.model
        property string iconName
        width: parent ? parent.width : 0
        spacing: 8

        Repeater {
            id: repeater
            delegate: FichadorEntryTile {
                required property var model
                objectName: "entryTile"
                width: parent.width
                title: model.title
                subtitle: model.subtitle
                icon: model.icon
                iconColor: page.labels.infoColor
            }
        }
    }

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        errorIcon: "cloud_off"
        errorMessage: page.labels.failed
        onRetry: page.model.retry()

        content: Component {
            PullToRefreshList {
                id: list
                objectName: "fichadorList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                refresher: page.model.refresher
                model: 0
                topMargin: 16
                bottomMargin: 24

                emptyState: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    spacing: 14
                    bottomPadding: 24

                    OperationSectionHeader {
                        objectName: "fichadorHeader"
                        width: parent.width
                        title: page.labels.title
                        subtitle: page.labels.subtitle
                    }

                    FichadorCard {
                        objectName: "clockCard"
                        width: parent.width
                        spacing: 10

                        Label {
                            objectName: "clockHeadline"
                            width: parent.width
                            TextWrap.text: page.model.clockHeadline
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.headlineSmall
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                        }
                        Label {
                            objectName: "todayLine"
                            width: parent.width
                            TextWrap.text: page.model.todayLine
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.bodyLarge
                            color: page.theme.onSurfaceVariant
                        }
                        RowLayout {
                            objectName: "locationNote"
                            visible: page.model.showsLocationNote
                            width: parent.width
                            spacing: 8

                            AppIcon {
                                name: "location_on"
                                size: 20
                                color: page.labels.infoColor
                            }
                            Label {
                                Layout.fillWidth: true
                                text: page.labels.locationNote
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: TypeScale.bodyMedium
                                color: page.theme.onSurfaceVariant
                            }
                        }
                        Repeater {
                            model: page.model.canClock ? page.model.actions : []
                            delegate: AppButton {
                                required property var modelData
                                objectName: "clockButton_" + modelData.clockType
                                width: parent.width
                                height: 52
                                text: modelData.label
                                iconName: modelData.icon
                                enabled: !page.model.busy
                                spinning: page.model.busy
                                onClicked: page.model.clock(modelData.clockType)
                            }
                        }
                    }

                    FichadorExpandableCard {
                        objectName: "alertsCard"
                        width: parent.width
                        title: page.labels.alertsTitle
                        subtitle: page.model.alertsSubtitle
                        icon: "notifications"
                        iconColor: page.labels.infoColor
                        expanded: page.model.alertsStartExpanded

                        bodyData: Repeater {
                            model: page.model.alerts
                            delegate: RowLayout {
                                required property string title
                                required property string icon
                                objectName: "alertRow"
                                width: parent.width
                                spacing: 10

                                AppIcon {
                                    name: icon
                                    size: 20
                                    color: page.labels.infoColor
                                }
                                Label {
                                    objectName: "alertText"
                                    Layout.fillWidth: true
                                    TextWrap.text: title
                                    textFormat: Text.PlainText
                                    font.pixelSize: TypeScale.bodyMedium
                                    color: page.theme.onSurface
                                }
                            }
                        }
                    }

                    FichadorExpandableCard {
                        objectName: "profileCard"
                        width: parent.width
                        title: page.labels.profileTitle
                        subtitle: page.model.profileSubtitle
                        icon: "badge"
                        iconColor: page.labels.infoColor

                        bodyData: [
                            Repeater {
                                model: page.model.profileLines
                                delegate: RowLayout {
                                    required property string title
                                    required property string subtitle
                                    width: parent.width
                                    spacing: 8

                                    Label {
                                        Layout.preferredWidth: 118
                                        Layout.alignment: Qt.AlignTop
                                        TextWrap.line: title
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodyMedium
                                        color: page.theme.onSurfaceVariant
                                    }
                                    Label {
                                        objectName: "profileValue"
                                        Layout.fillWidth: true
                                        TextWrap.text: subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodyMedium
                                        font.weight: Font.DemiBold
                                        color: page.theme.onSurface
                                    }
                                }
                            },
                            Label {
                                width: parent.width
                                text: page.labels.profileNote
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: TypeScale.bodySmall
                                color: page.theme.onSurfaceVariant
                            }
                        ]
                    }

                    FichadorCard {
                        objectName: "monthCard"
                        width: parent.width

                        Label {
                            text: page.labels.monthTitle
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.titleMedium
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                        }
                        RowLayout {
                            width: parent.width
                            spacing: 8

                            Repeater {
                                model: page.model.month
                                delegate: ColumnLayout {
                                    required property string title
                                    required property string subtitle
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    spacing: 2

                                    Label {
                                        TextWrap.line: title
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodySmall
                                        color: page.theme.onSurfaceVariant
                                    }
                                    Label {
                                        objectName: "metricValue"
                                        TextWrap.line: subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.titleMedium
                                        font.weight: Font.Bold
                                        color: page.theme.onSurface
                                    }
                                }
                            }
                        }
                    }

                    Heading { text: page.labels.shiftsTitle }
                    EntryList {
                        objectName: "shiftsList"
                        entries: page.model.shifts
                    }

                    FichadorCard {
                        objectName: "complianceCard"
                        visible: page.model.showsCompliance
                        width: parent.width

                        RowLayout {
                            width: parent.width
                            spacing: 12

                            AppIcon {
                                name: "shield"
                                size: 26
                                color: page.labels.infoColor
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                Label {
                                    Layout.fillWidth: true
                                    text: page.labels.complianceTitle
                                    textFormat: Text.PlainText
                                    font.pixelSize: TypeScale.titleMedium
                                    font.weight: Font.DemiBold
                                    color: page.theme.onSurface
                                }
                                Label {
                                    objectName: "complianceSubtitle"
                                    Layout.fillWidth: true
                                    TextWrap.text: page.model.complianceSubtitle
                                    textFormat: Text.PlainText
                                    font.pixelSize: TypeScale.bodyMedium
                                    color: page.theme.onSurfaceVariant
                                }
                            }
                            AppIcon {
                                name: "chevron_right"
                                size: 24
                                color: page.theme.onSurfaceVariant
                            }
                        }
                        TapHandler {
                            objectName: "complianceTap"
                            onTapped: page.model.openLegalRecords()
                        }
                    }

                    Item {
                        visible: page.model.showsReportToggle
                        width: parent.width
                        height: reportToggle.implicitHeight

                        AppButton {
                            id: reportToggle
                            objectName: "reportToggle"
                            anchors.right: parent.right
                            filled: false
                            text: page.model.reportToggleLabel
                            iconName: page.model.reportToggleIcon
                            onClicked: page.model.toggleReport()
                        }
                    }

                    FichadorCard {
                        objectName: "reportCard"
                        visible: page.model.showsReportToggle && page.model.reportShown
                        width: parent.width

                        ProgressSpinner {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: page.model.reportSnapshot.showsSpinner
                            width: 32
                            height: 32
                        }
                        RowLayout {
                            objectName: "reportFailure"
                            visible: page.model.reportSnapshot.showsError
                            width: parent.width
                            spacing: 10

                            AppIcon {
                                name: "cloud_off"
                                size: 22
                                color: page.theme.error
                            }
                            Label {
                                Layout.fillWidth: true
                                text: page.labels.reportFailed
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: TypeScale.bodyMedium
                                color: page.theme.onSurface
                            }
                            AppIconButton {
                                objectName: "reportRetry"
                                iconName: "refresh"
                                text: page.labels.retry
                                onClicked: page.model.retryReport()
                            }
                        }
                        Column {
                            objectName: "reportContent"
                            visible: page.model.reportSnapshot.showsContent
                            width: parent.width
                            spacing: 8

                            Label {
                                text: page.labels.reportTitle
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.titleMedium
                                font.weight: Font.Bold
                                color: page.theme.onSurface
                            }
                            Label {
                                objectName: "reportToday"
                                width: parent.width
                                TextWrap.text: page.model.reportTodayLine
                                textFormat: Text.PlainText
                                font.pixelSize: TypeScale.bodyMedium
                                color: page.theme.onSurface
                            }
                            Label {
                                visible: page.model.reportEmpty
                                width: parent.width
                                text: page.labels.reportEmpty
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: TypeScale.bodyMedium
                                color: page.theme.onSurfaceVariant
                            }
                            Repeater {
                                model: page.model.reportDays
                                delegate: RowLayout {
                                    required property string title
                                    required property string subtitle
                                    objectName: "reportDay"
                                    width: parent.width
                                    spacing: 10

                                    AppIcon {
                                        name: "calendar_today"
                                        size: 18
                                        color: page.labels.infoColor
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        TextWrap.line: title
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodyMedium
                                        color: page.theme.onSurface
                                    }
                                    Label {
                                        TextWrap.line: subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: TypeScale.bodyMedium
                                        font.weight: Font.Bold
                                        color: page.theme.onSurface
                                    }
                                }
                            }
                        }
                    }

                    Heading {
                        text: page.labels.absencesTitle

                        AppButton {
                            objectName: "requestAbsence"
                            visible: page.model.canRequestAbsence
                            filled: false
                            text: page.labels.requestAbsence
                            iconName: "add"
                            onClicked: page.model.requestAbsence()
                        }
                    }
                    EntryList {
                        objectName: "absencesList"
                        entries: page.model.absences
                    }

                    Heading {
                        text: page.labels.incidentsTitle

                        AppButton {
                            objectName: "reportIncident"
                            visible: page.model.canReportIncident
                            filled: false
                            text: page.labels.reportIncident
                            iconName: "warning_amber"
                            onClicked: page.model.reportIncident()
                        }
                    }
                    EntryList {
                        objectName: "incidentsList"
                        entries: page.model.incidents
                    }

                    Heading { text: page.labels.historyTitle }
                    EntryList {
                        objectName: "historyList"
                        entries: page.model.history
                    }
                }
            }
        }
    }
}
