import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The body of a loading screen, as its load's snapshot says: a spinner while nothing is there
// yet, the content while a value is held (also during a reload), or the screen's own sentence
// for a failed load with "Reintentar". In its reload-spinner form the spinner also replaces the
// content while a reload waits, and a failure shows "Reintentar" alone or under an icon.
Item {
    id: root

    property asyncSnapshot snapshot
    /// The screen's sentence for a failed load.
    property string errorMessage
    /// The spinner shows whenever a load waits, in place of a value held from before.
    property bool spinnerOnReload: false
    /// A failed load shows "Reintentar" alone, without a sentence.
    property bool retryOnly: false
    /// The refresh icon on "Reintentar"; off by default when it stands alone.
    property bool retryIcon: !retryOnly
    /// The icon over the sentence of a failed load; none when empty.
    property string errorIcon
    readonly property bool spinning: spinnerOnReload ? snapshot.waiting : snapshot.showsSpinner
    /// Draws the loaded value (read from the screen's view-model).
    property Component content
    readonly property Item contentItem: contentLoader.item
    readonly property var theme: AppAppearance.theme

    signal retry()

    ProgressSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: root.spinning
    }

    Loader {
        id: contentLoader
        objectName: "contentLoader"
        anchors.fill: parent
        active: !root.spinning && root.snapshot.showsContent
        sourceComponent: root.content
    }

    Column {
        objectName: "errorView"
        visible: !root.spinning && root.snapshot.showsError
        anchors.centerIn: parent
        width: parent.width - 2 * 24
        spacing: 14

        AppIcon {
            objectName: "errorIcon"
            visible: !root.retryOnly && root.errorIcon.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.errorIcon
            size: 48
            color: root.theme.error
        }
        Label {
            objectName: "errorMessage"
            visible: !root.retryOnly
            width: parent.width
            TextWrap.text: root.errorMessage
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TypeScale.bodyMedium
            color: root.theme.onSurface
        }
        AppButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: root.retryIcon ? "refresh" : ""
            text: "Reintentar"
            onClicked: root.retry()
        }
    }
}
