import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Auth
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The sign-in screen, a page of its own or the start-up gate's content: the moving background,
// the settings button at the top right and, centred in a scrollable column at most 420 wide,
// the brand card, the title, the destination card, the fields of the step shown, the error box
// and the buttons. Layout only; it fills whatever holds it.
Item {
    id: page

    required property LoginScreen model
    readonly property var theme: AppAppearance.theme

    // The keyboard focus leaves the fields before a submit.
    function submit() {
        page.forceActiveFocus()
        page.model.submit(passwordField.text)
    }

    LoginProductivityBackground {
        objectName: "loginBackground"
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(420, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(64, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 0

            LoginBrandCard {
                objectName: "brandCard"
                Layout.fillWidth: true
                name: page.model.labels.appName
                subtitle: page.model.brandSubtitle
            }
            Text {
                objectName: "title"
                Layout.fillWidth: true
                Layout.topMargin: 28
                TextWrap.text: page.model.title
                textFormat: Text.PlainText
                font.family: page.theme.fontFamily
                font.pixelSize: TypeScale.headlineMedium
                font.weight: Font.Bold
                color: page.theme.onSurface
            }
            Text {
                objectName: "subtitle"
                Layout.fillWidth: true
                Layout.topMargin: 6
                TextWrap.text: page.model.subtitle
                textFormat: Text.PlainText
                font.family: page.theme.fontFamily
                font.pixelSize: TypeScale.bodyLarge
                color: page.theme.onSurfaceVariant
            }
            LoginDestinationCard {
                objectName: "destinationCard"
                Layout.fillWidth: true
                Layout.topMargin: 20
                label: page.model.destinationLabel
                caption: page.model.destinationCaption
                enabled: !page.model.loading
                onClicked: page.model.openSettings()
            }

            LoginTextField {
                id: codeField
                objectName: "codeField"
                Layout.fillWidth: true
                Layout.topMargin: 20
                visible: page.model.codeStep
                label: page.model.labels.codeLabel
                iconName: "shield"
                maximumLength: page.model.codeLength
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                enterKeyType: Qt.EnterKeyDone
                text: page.model.code
                errorText: page.model.codeError
                onEdited: (text) => page.model.code = text
                onAccepted: page.submit()
                onVisibleChanged: if (visible) input.forceActiveFocus()
            }
            LoginTextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                Layout.topMargin: 20
                visible: !page.model.codeStep
                label: page.model.labels.emailLabel
                iconName: "person"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                enterKeyType: Qt.EnterKeyNext
                text: page.model.email
                errorText: page.model.emailError
                onEdited: (text) => page.model.email = text
                onAccepted: passwordField.input.forceActiveFocus()
            }
            // Hidden in the code step, but the typed password stays for the code's submit.
            LoginTextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                Layout.topMargin: 12
                visible: !page.model.codeStep
                label: page.model.labels.passwordLabel
                iconName: "lock"
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                enterKeyType: Qt.EnterKeyDone
                errorText: page.model.passwordError
                onAccepted: page.submit()
            }

            LoginErrorMessage {
                objectName: "errorMessage"
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: page.model.error.length > 0
                text: page.model.error
            }

            AppButton {
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.preferredHeight: 56
                enabled: !page.model.loading
                text: page.model.loading ? "" : page.model.submitLabel
                Accessible.name: page.model.submitLabel
                onClicked: page.submit()

                ProgressSpinner {
                    objectName: "submitSpinner"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    strokeWidth: 2
                    visible: page.model.loading
                    color: page.theme.onSurfaceVariant
                }
            }
            LoginGoogleButton {
                objectName: "googleButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                visible: !page.model.codeStep
                enabled: !page.model.loading
                text: page.model.labels.googleLabel
                onClicked: page.model.signInWithGoogle()
            }
            AppButton {
                objectName: "leaveCodeStepButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                visible: page.model.codeStep
                enabled: !page.model.loading
                filled: false
                text: page.model.labels.leaveCodeStepLabel
                onClicked: page.model.leaveCodeStep()
            }
        }
    }

    AppIconButton {
        objectName: "settingsButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        iconName: "settings"
        text: page.model.labels.settingsTooltip
        color: page.theme.onSurface
        enabled: !page.model.loading
        onClicked: page.model.openSettings()
    }
}
