import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// "Ficha de captación": head, actions, the owner's and the vehicle's data, contacts,
// follow-ups and history; layout only.
Page {
    id: page

    required property VehicleCaptureDetailScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "captureDetailAppBar"
        title: page.model.labels.title
        onBack: page.model.goBack()
    }

    component Section: ElevatedSurface {
        id: section
        property string title
        default property alias content: sectionBody.data
        Layout.fillWidth: true
        implicitHeight: sectionColumn.implicitHeight + 32
        radius: 18
        color: page.theme.cardColor
        elevation: page.theme.cardElevation
        shadowColor: page.theme.cardShadowColor

        Column {
            id: sectionColumn
            x: 16
            y: 16
            width: section.width - 32
            spacing: 10

            Label {
                width: parent.width
                visible: section.title.length > 0
                TextWrap.line: section.title
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: page.theme.onSurface
            }
            Column {
                id: sectionBody
                width: parent.width
                spacing: 8
            }
        }
    }

    component InfoRows: Repeater {
        delegate: Row {
            required property var modelData
            width: parent ? parent.width : 0
            spacing: 8

            Label {
                width: 138
                TextWrap.text: modelData.label
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.labelMedium
                color: page.theme.onSurfaceVariant
            }
            WholeText {
                objectName: "infoValue"
                width: parent.width - 146
                text: modelData.value
                font.pixelSize: TypeScale.bodyMedium
                color: page.theme.onSurface
            }
        }
    }

    // Given its text by `TextWrap.text`, which also sets how it wraps.
    component Muted: Label {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        font.pixelSize: TypeScale.bodyMedium
        color: page.theme.onSurface
    }
    // The record's own free text (notes, follow-ups, history), shown whole however long.
    component MutedWhole: WholeText {
        width: parent ? parent.width : 0
        font.pixelSize: TypeScale.bodyMedium
        color: page.theme.onSurface
    }

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        errorMessage: page.model.labels.failed
        onRetry: page.model.retry()

        content: Component {
            Flickable {
                id: scroller
                objectName: "captureRecord"
                contentHeight: record.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: record
                    x: (scroller.width - width) / 2
                    y: 16
                    width: Math.min(scroller.width - 32, 720)
                    spacing: 12

                    Section {
                        objectName: "captureHero"
                        Label {
                            objectName: "heroTitle"
                            width: parent.width
                            TextWrap.text: page.model.heroTitle
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.headlineSmall
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                        }
                        Flow {
                            width: parent.width
                            spacing: 8

                            VehicleTag {
                                objectName: "heroState"
                                visible: page.model.stateTag.length > 0
                                text: page.model.stateTag
                                tint: VehicleCapturePalette.stateColor(page.model.state, page.theme.primary)
                            }
                            VehicleTag {
                                objectName: "heroPlate"
                                visible: page.model.plateTag.length > 0
                                text: page.model.plateTag
                                tint: page.theme.primary
                            }
                        }
                        Muted {
                            objectName: "heroSalesperson"
                            TextWrap.text: page.model.salespersonLine
                            color: page.theme.onSurfaceVariant
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        visible: page.model.showsChangeState || page.model.showsClaim || page.model.showsTransfer

                        AppButton {
                            objectName: "changeStateButton"
                            visible: page.model.showsChangeState
                            filled: false
                            outlined: true
                            iconName: "swap_horiz"
                            text: page.model.labels.changeState
                            onClicked: page.model.tapChangeState()
                        }
                        AppButton {
                            objectName: "claimButton"
                            visible: page.model.showsClaim
                            iconName: "pan_tool"
                            text: page.model.labels.claim
                            onClicked: page.model.tapClaim()
                        }
                        AppButton {
                            objectName: "transferButton"
                            visible: page.model.showsTransfer
                            filled: false
                            outlined: true
                            iconName: "send"
                            text: page.model.labels.transfer
                            onClicked: page.model.tapTransfer()
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        visible: page.model.showsContact || page.model.showsFollowup

                        AppButton {
                            objectName: "contactButton"
                            visible: page.model.showsContact
                            filled: false
                            outlined: true
                            iconName: "phone"
                            text: page.model.labels.contact
                            onClicked: page.model.tapContact()
                        }
                        AppButton {
                            objectName: "followupButton"
                            visible: page.model.showsFollowup
                            filled: false
                            outlined: true
                            iconName: "event"
                            text: page.model.labels.followup
                            onClicked: page.model.tapFollowup()
                        }
                    }
                    Section {
                        objectName: "ownerSection"
                        title: page.model.labels.owner
                        InfoRows {
                            model: page.model.ownerRows
                        }
                    }
                    Section {
                        objectName: "vehicleSection"
                        title: page.model.labels.vehicle
                        InfoRows {
                            model: page.model.vehicleRows
                        }
                    }
                    Section {
                        objectName: "contactsSection"
                        visible: page.model.contacts.length > 0
                        title: page.model.labels.contacts
                        Repeater {
                            model: page.model.contacts
                            delegate: Column {
                                required property var modelData
                                width: parent ? parent.width : 0
                                spacing: 2
                                bottomPadding: 6

                                Muted {
                                    TextWrap.text: modelData.date
                                    font.pixelSize: TypeScale.labelMedium
                                    color: page.theme.onSurfaceVariant
                                }
                                Muted {
                                    visible: text.length > 0
                                    TextWrap.text: modelData.headline
                                    font.weight: Font.Bold
                                }
                                MutedWhole {
                                    visible: text.length > 0
                                    text: modelData.notes
                                }
                                MutedWhole {
                                    visible: text.length > 0
                                    text: modelData.details
                                    font.pixelSize: TypeScale.bodySmall
                                    color: page.theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                    Section {
                        objectName: "followupsSection"
                        visible: page.model.followups.length > 0
                        title: page.model.labels.followups
                        Repeater {
                            model: page.model.followups
                            delegate: RowLayout {
                                required property var modelData
                                required property int index
                                width: parent ? parent.width : 0
                                spacing: 8

                                Column {
                                    Layout.fillWidth: true
                                    spacing: 2

                                    MutedWhole {
                                        text: modelData.title
                                        font.weight: Font.Bold
                                    }
                                    MutedWhole {
                                        text: modelData.line
                                        font.pixelSize: TypeScale.bodySmall
                                        color: page.theme.onSurfaceVariant
                                    }
                                }
                                AppButton {
                                    objectName: "completeButton"
                                    visible: modelData.completable
                                    filled: false
                                    text: page.model.labels.complete
                                    onClicked: page.model.tapComplete(index)
                                }
                                VehicleTag {
                                    objectName: "followupTag"
                                    visible: !modelData.completable
                                    text: modelData.tag
                                    tint: modelData.tagColor
                                }
                            }
                        }
                    }
                    Section {
                        objectName: "historySection"
                        visible: page.model.history.length > 0
                        title: page.model.labels.history
                        Repeater {
                            model: page.model.history
                            delegate: MutedWhole {
                                required property string modelData
                                text: modelData
                                font.pixelSize: TypeScale.bodySmall
                            }
                        }
                    }
                }
            }
        }
    }
}
