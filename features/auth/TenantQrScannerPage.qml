import QtQuick
import QtQuick.Controls.Material
import QtMultimedia
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Auth

// "Escanear código QR": the camera preview, the viewfinder, the instructions and the
// refusal; layout only.
Page {
    id: page

    required property TenantQrScannerScreen model
    readonly property var theme: AppAppearance.theme

    background: Rectangle { color: "black" }

    header: ScreenAppBar {
        title: page.model.labels.title
        barColor: page.theme.surface
        onBack: page.model.goBack()
    }

    VideoOutput {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        Component.onCompleted: page.model.camera.videoOutput = preview
    }

    // The camera's own failure view: no camera, or one that cannot be used.
    Column {
        objectName: "cameraFailure"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -60
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        visible: !page.model.camera.available

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "no_photography"
            size: 48
            color: "white"
        }
        Label {
            objectName: "cameraFailureText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            TextWrap.text: page.model.camera.failureText
            color: "white"
        }
    }

    Rectangle {
        objectName: "viewfinder"
        anchors.centerIn: parent
        width: 248
        height: 248
        radius: 24
        color: "transparent"
        border.width: 3
        border.color: "white"
        visible: page.model.camera.available
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 32
        spacing: 12

        Rectangle {
            width: parent.width
            height: instructions.implicitHeight + 32
            radius: 16
            color: Qt.rgba(0, 0, 0, 0.87)

            Label {
                id: instructions
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: page.model.labels.instructions
                color: "white"
            }
        }
        Rectangle {
            objectName: "scanError"
            visible: page.model.error.length > 0
            width: parent.width
            height: errorText.implicitHeight + 24
            radius: 12
            color: page.theme.error

            Label {
                id: errorText
                anchors.centerIn: parent
                width: parent.width - 32
                textFormat: Text.PlainText
                TextWrap.text: page.model.error
                color: page.theme.onError
            }
        }
    }
}
