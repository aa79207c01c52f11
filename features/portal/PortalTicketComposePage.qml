import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Portal

// "Nuevo ticket": subject, priority and the request, which fills the height left; layout only.
Page {
    id: page

    required property PortalTicketComposeScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "composeAppBar"
        title: "Nuevo ticket"
        onBack: page.model.goBack()
    }

    FontMetrics {
        id: metrics
        font.family: page.theme.fontFamily
        font.pixelSize: TypeScale.bodyLarge
    }

    // The content width of the other portal screens, centred on a wide window.
    ColumnLayout {
        width: Math.min(parent.width - 2 * 16, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 12

        FormTextField {
            objectName: "subjectField"
            Layout.fillWidth: true
            model: page.model.subject
        }
        FormDropDown {
            objectName: "priorityField"
            Layout.fillWidth: true
            model: page.model.priority
        }
        Item {
            id: messageSpace
            Layout.fillWidth: true
            Layout.fillHeight: true

            // As many lines as the space left holds (box padding and counter line aside).
            readonly property int fitLines:
                Math.max(3, Math.floor((height - 26 - 10 - 24) / metrics.lineSpacing))

            Binding {
                target: page.model.message
                property: "lines"
                value: messageSpace.fitLines
            }
            Binding {
                target: page.model.message
                property: "maxLines"
                value: messageSpace.fitLines
            }
            FormTextField {
                objectName: "messageField"
                width: parent.width
                model: page.model.message
            }
        }
        AppButton {
            objectName: "createButton"
            Layout.fillWidth: true
            text: page.model.sending ? "Enviando…" : "Crear ticket"
            enabled: !page.model.sending
            onClicked: page.model.create()
        }
    }
}
