import QtQuick
import QtMultimedia
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The camera dialog: the live preview and the shutter; the model takes and stores the photo.
AppDialogFrame {
    id: root

    required property CameraCaptureModel model

    padding: 16

    Column {
        spacing: 12

        VideoOutput {
            id: preview
            objectName: "cameraPreview"
            width: 480
            height: 360
            fillMode: VideoOutput.PreserveAspectFit
            Component.onCompleted: root.model.setPreview(preview)
        }

        Row {
            anchors.right: parent.right
            spacing: 8

            AppButton {
                objectName: "cancelButton"
                filled: false
                text: root.model.cancelText
                onClicked: root.model.cancel()
            }
            AppButton {
                objectName: "captureButton"
                iconName: "photo_camera"
                text: root.model.captureText
                enabled: root.model.ready
                spinning: !root.model.ready
                onClicked: root.model.capture()
            }
        }
    }
}
