import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Próximas reuniones": the client's meetings, each opening its sheet; layout only.
Page {
    id: page

    required property PortalMeetingsScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "meetingsAppBar"
        title: "Próximas reuniones"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    // A failure shows no text of its own.
    AppButton {
        objectName: "retryButton"
        anchors.centerIn: parent
        visible: page.model.failed
        text: "Reintentar"
        onClicked: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "meetingsList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed
        refresher: page.model.refresher
        model: page.model.meetings
        topMargin: 16
        bottomMargin: 24
        spacing: 10

        // With no meetings the list still shows, so it can be pulled.
        header: page.model.empty ? emptyHeader : listHeader

        Component {
            id: emptyHeader

            Item {
                width: list.width
                height: 180 + emptyText.implicitHeight

                Label {
                    id: emptyText
                    objectName: "meetingsEmpty"
                    y: 180
                    width: parent.width
                    text: "No tienes reuniones próximas."
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: TypeScale.bodyLarge
                    color: page.theme.onSurfaceVariant
                }
            }
        }
        Component {
            id: listHeader

            Item {
                width: list.width
                height: heading.implicitHeight + 10

                OperationSectionHeader {
                    id: heading
                    objectName: "meetingsHeader"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    title: "Próximas reuniones"
                    subtitle: "Consulta tus próximas citas y compromisos."
                }
            }
        }
        delegate: PortalMeetingCard {
            required property int index
            required property var model
            objectName: "meetingCard"
            x: (list.width - width) / 2
            width: list.cardWidth
            title: model.title
            when: model.when
            location: model.location
            description: model.description
            onTapped: page.model.openAt(index)
        }
    }
}
