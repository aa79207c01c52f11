import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.VehicleCapture

// "Nueva captación": the schema's inputs, the three fixed choices and "Comprobar y guardar";
// layout only.
Page {
    id: page

    required property VehicleCaptureFormScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "captureFormAppBar"
        title: page.model.labels.title
        onBack: page.model.goBack()
    }

    MobileAsyncView {
        anchors.fill: parent
        snapshot: page.model.snapshot
        errorMessage: page.model.labels.failed
        onRetry: page.model.retry()

        content: Component {
            Flickable {
                id: scroller
                objectName: "captureForm"
                contentHeight: form.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: form
                    x: (scroller.width - width) / 2
                    y: 16
                    width: Math.min(scroller.width - 32, 720)
                    spacing: 12

                    Label {
                        Layout.fillWidth: true
                        text: page.model.labels.intro
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: TypeScale.bodyMedium
                        color: page.theme.onSurfaceVariant
                    }
                    Repeater {
                        model: page.model.inputs
                        delegate: Loader {
                            required property var modelData
                            Layout.fillWidth: true
                            sourceComponent: modelData.kind === "select" ? selectInput : textInput

                            Component {
                                id: textInput
                                FormTextField {
                                    objectName: "captureTextInput"
                                    model: modelData.text
                                    inputMethodHints: modelData.inputHints
                                }
                            }
                            Component {
                                id: selectInput
                                FormDropDown {
                                    objectName: "captureSelectInput"
                                    model: modelData.choice
                                }
                            }
                        }
                    }
                    FormDropDown {
                        objectName: "captureInitialState"
                        Layout.fillWidth: true
                        model: page.model.initialState
                    }
                    FormDropDown {
                        objectName: "captureType"
                        Layout.fillWidth: true
                        model: page.model.captureType
                    }
                    FormDropDown {
                        objectName: "capturePriority"
                        Layout.fillWidth: true
                        model: page.model.priority
                    }
                    MobileSubmitButton {
                        objectName: "captureSubmit"
                        Layout.fillWidth: true
                        enabled: !page.model.busy
                        busy: page.model.busy
                        label: page.model.labels.submit
                        busyLabel: page.model.labels.submitBusy
                        icon: "save"
                        onPressed: page.model.submit()
                    }
                }
            }
        }
    }
}
