import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Chat

// What the chat shows of a mentioned entity: one card with its title and, when it has one, a
// divider and its text; layout only.
Page {
    id: page

    required property ChatReferenceScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "referenceAppBar"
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
                objectName: "referenceList"
                readonly property real cardWidth: Math.min(width - 2 * 16, 720)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                topMargin: 16
                bottomMargin: 24
                model: 1

                delegate: ElevatedSurface {
                    objectName: "referenceCard"
                    x: (list.width - width) / 2
                    width: list.cardWidth
                    height: column.implicitHeight + 2 * 18
                    radius: 18
                    color: page.theme.cardColor
                    elevation: page.theme.cardElevation
                    shadowColor: page.theme.cardShadowColor

                    Column {
                        id: column
                        x: 18
                        y: 18
                        width: parent.width - 2 * 18
                        spacing: 12

                        Label {
                            objectName: "referenceTitle"
                            width: parent.width
                            TextWrap.text: page.model.recordTitle
                            textFormat: Text.PlainText
                            font.pixelSize: TypeScale.headlineSmall
                            font.weight: Font.Bold
                            color: page.theme.onSurface
                        }
                        Rectangle {
                            objectName: "referenceDivider"
                            visible: page.model.showsBody
                            width: parent.width
                            height: 1
                            color: page.theme.dividerColor
                        }
                        WholeText {
                            objectName: "referenceBody"
                            visible: page.model.showsBody
                            width: parent.width
                            text: page.model.recordBody
                            font.pixelSize: TypeScale.bodyLarge
                            color: page.theme.onSurface
                        }
                    }
                }
            }
        }
    }
}
