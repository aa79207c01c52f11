import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The body of a loading screen, as its load's snapshot says: a spinner while nothing is there
// yet, the content while a value is held (also during a reload), or the screen's own sentence
// for a failed load with "Reintentar".
Item {
    id: root

    property asyncSnapshot snapshot
    /// The screen's sentence for a failed load.
    property string errorMessage
    /// Draws the loaded value (read from the screen's view-model).
    property Component content
    readonly property Item contentItem: contentLoader.item
    readonly property var theme: AppAppearance.theme

    signal retry()

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: root.snapshot.showsSpinner
    }

    Loader {
        id: contentLoader
        objectName: "contentLoader"
        anchors.fill: parent
        active: root.snapshot.showsContent
        sourceComponent: root.content
    }

    Column {
        objectName: "errorView"
        visible: root.snapshot.showsError
        anchors.centerIn: parent
        width: parent.width - 2 * 24
        spacing: 14

        Label {
            objectName: "errorMessage"
            width: parent.width
            text: root.errorMessage
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurface
        }
        AppButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "refresh"
            text: "Reintentar"
            onClicked: root.retry()
        }
    }
}
