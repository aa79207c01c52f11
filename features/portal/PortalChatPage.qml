import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Conversaciones": the chat topics shared with the client; layout only.
Page {
    id: page

    required property PortalChatScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "chatAppBar"
        title: "Conversaciones"
        onBack: page.model.goBack()
    }

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.model.loading
    }

    PortalStateView {
        objectName: "chatState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model.failed || page.model.empty
        icon: "forum"
        iconColor: page.theme.primary
        message: page.model.failed ? "No se pudieron cargar las conversaciones."
                                   : "No tienes conversaciones compartidas por el equipo."
        buttonLabel: "Actualizar"
        onTriggered: page.model.refresh()
    }

    PullToRefreshList {
        id: list
        objectName: "topicsList"
        readonly property real cardWidth: Math.min(width - 2 * 16, 720)
        anchors.fill: parent
        visible: !page.model.loading && !page.model.failed && !page.model.empty
        refresher: page.model.refresher
        model: page.model.topics
        topMargin: 16
        bottomMargin: 24
        spacing: 10

        header: Item {
            width: list.width
            height: heading.implicitHeight + 10

            OperationSectionHeader {
                id: heading
                objectName: "topicsHeader"
                x: (list.width - width) / 2
                width: list.cardWidth
                title: "Conversaciones"
                subtitle: "Mantén el contexto con el equipo desde el portal."
            }
        }
        delegate: Item {
            id: card
            required property int index
            required property var model
            objectName: "topicCard"
            x: (list.width - width) / 2
            width: list.cardWidth
            height: surface.height

            ElevatedSurface {
                id: surface
                width: parent.width
                height: Math.max(40, texts.implicitHeight) + 2 * 16
                radius: page.theme.cardRadius
                color: page.theme.cardColor
                elevation: page.theme.cardElevation
                shadowColor: page.theme.cardShadowColor

                AppIcon {
                    id: icon
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "forum"
                    size: 28
                    color: page.theme.primary
                }
                Column {
                    id: texts
                    anchors.left: icon.right
                    anchors.leftMargin: 14
                    anchors.right: chevron.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    Label {
                        objectName: "topicTitle"
                        width: parent.width
                        text: card.model.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: TypeScale.titleMedium
                        font.weight: Font.Bold
                        color: page.theme.onSurface
                    }
                    Label {
                        objectName: "topicPreview"
                        width: parent.width
                        visible: text.length > 0
                        text: card.model.preview
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: TypeScale.bodyMedium
                        color: page.theme.onSurfaceVariant
                    }
                }
                AppIcon {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    size: 24
                    color: page.theme.onSurfaceVariant
                }
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: page.theme.primary
                    opacity: tap.pressed ? 0.12 : tap.containsMouse ? 0.05 : 0
                }
                MouseArea {
                    id: tap
                    objectName: "topicTapArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.model.openAt(card.index)
                }
            }
        }
    }
}
