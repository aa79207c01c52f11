import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Workshop

// "Nueva recepción": client, vehicle, breakdown, verification, priority, type and delivery;
// layout only.
Page {
    id: page

    required property WorkshopReceptionScreen model
    readonly property var theme: AppAppearance.theme

    background: null
    header: ScreenAppBar {
        objectName: "receptionAppBar"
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
                objectName: "receptionForm"
                contentHeight: form.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: form
                    x: (scroller.width - width) / 2
                    y: 16
                    width: Math.min(scroller.width - 32, 720)
                    spacing: 12

                    FormDropDown {
                        objectName: "clientField"
                        Layout.fillWidth: true
                        model: page.model.client
                    }
                    FormDropDown {
                        objectName: "vehicleField"
                        Layout.fillWidth: true
                        model: page.model.vehicle
                    }
                    FormTextField {
                        objectName: "plateField"
                        Layout.fillWidth: true
                        visible: page.model.showsNewVehicle
                        model: page.model.plate
                        inputMethodHints: Qt.ImhUppercaseOnly
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: page.model.showsNewVehicle
                        spacing: 12

                        FormTextField {
                            objectName: "brandField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            model: page.model.brand
                        }
                        FormTextField {
                            objectName: "modelField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            model: page.model.model
                        }
                    }
                    FormTextField {
                        objectName: "mileageField"
                        Layout.fillWidth: true
                        visible: page.model.showsNewVehicle
                        model: page.model.mileage
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                    FormTextField {
                        objectName: "reasonField"
                        Layout.fillWidth: true
                        model: page.model.reason
                    }
                    FormTextField {
                        objectName: "surnameField"
                        Layout.fillWidth: true
                        model: page.model.surname
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        FormDropDown {
                            objectName: "priorityField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            model: page.model.priority
                        }
                        FormDropDown {
                            objectName: "typeField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            model: page.model.orderType
                        }
                    }
                    FormTextField {
                        objectName: "deliveryField"
                        Layout.fillWidth: true
                        model: page.model.delivery
                    }
                    MobileSubmitButton {
                        objectName: "receptionSubmit"
                        Layout.fillWidth: true
                        busy: page.model.saving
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
