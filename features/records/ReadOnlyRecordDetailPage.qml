import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Records

// One CRM record, read-only: the heading card, the contact card and the record's sections, as
// the view-model lays them out; layout only.
Page {
    id: page

    required property ReadOnlyRecordDetailScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "recordDetailAppBar"
        title: page.model.title
        onBack: page.model.goBack()
    }

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        spinnerOnReload: true
        retryOnly: true
        onRetry: page.model.retry()

        content: Component {
            ListView {
                id: list
                objectName: "recordDetailList"
                readonly property var layout: page.model.layout
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                clip: true
                // The record does not refresh by pulling.
                boundsBehavior: Flickable.StopAtBounds
                topMargin: 16
                bottomMargin: 24
                spacing: 12
                model: layout.sections

                header: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    spacing: 12
                    bottomPadding: 12

                    DetailHeader {
                        objectName: "detailHeader"
                        visible: !list.layout.profile
                        width: parent.width
                        icon: list.layout.headerIcon
                        heading: list.layout.heading
                        accent: list.layout.headerAccent
                    }
                    ClientHero {
                        objectName: "clientHero"
                        visible: list.layout.profile
                        width: parent.width
                        heading: list.layout.heading
                        type: list.layout.heroType
                        stage: list.layout.heroStage
                        stageColor: list.layout.heroStageColor
                    }
                    ContactActions {
                        objectName: "contactActions"
                        visible: list.layout.contactActions.length > 0
                        width: parent.width
                        actions: list.layout.contactActions
                        onActivated: link => page.model.openLink(link)
                    }
                }
                // A profile's live cards, then the sections under them.
                footer: Column {
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    spacing: 12
                    topPadding: 12

                    Loader {
                        width: parent.width
                        active: page.model.activity !== null
                        // The card's own right to show, not its visibility, which follows this one.
                        visible: active && page.model.activity.shown
                        sourceComponent: EntityActivityCard {
                            objectName: "activityCard"
                            model: page.model.activity
                        }
                    }
                    Loader {
                        width: parent.width
                        active: page.model.budgets !== null
                        visible: active && page.model.budgets.shown
                        sourceComponent: EntityBudgetsCard {
                            objectName: "budgetsCard"
                            model: page.model.budgets
                        }
                    }
                    Repeater {
                        model: list.layout.laterSections

                        DetailSection {
                            required property var modelData
                            objectName: "detailSection_" + modelData.title
                            width: list.cardWidth
                            section: modelData
                            onOpenLink: link => page.model.openLink(link)
                        }
                    }
                }
                delegate: DetailSection {
                    required property var modelData
                    objectName: "detailSection_" + modelData.title
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    section: modelData
                    onOpenLink: link => page.model.openLink(link)
                }
            }
        }
    }
}
