import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Home

// The shell's app bar: the drawer button, the selected section's title, the connection
// button, "Volver a Finanzas" on a finance child and the account menu.
ToolBar {
    id: bar

    required property HomeScreen model
    readonly property var theme: AppAppearance.theme

    height: theme.appBarHeight
    Material.elevation: 0
    background: Rectangle { color: bar.theme.appBarBackground }

    AppIconButton {
        id: menuButton
        objectName: "drawerButton"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        iconName: "menu"
        // The toolkit's own label for this button; the app declares only en_US.
        text: "Open navigation menu"
        color: bar.theme.onSurface
        onClicked: bar.model.openDrawer()
    }

    Label {
        objectName: "appBarTitle"
        anchors.left: menuButton.right
        anchors.leftMargin: 8
        anchors.right: actions.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        TextWrap.line: bar.model.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: bar.theme.appBarTitleSize
        font.weight: bar.theme.appBarTitleWeight
        color: bar.theme.onSurface
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        // Offline, or while a check the user asked for runs.
        AppIconButton {
            id: connectionButton
            objectName: "connectionButton"
            visible: bar.model.showsConnectionButton
            enabled: !bar.model.checkingAnnounced
            opacity: 1
            iconName: bar.model.checkingAnnounced ? "" : "cloud_off"
            text: bar.model.connectionButtonTooltip
            color: bar.theme.onSurface
            onClicked: bar.model.retryConnection()

            ProgressSpinner {
                anchors.centerIn: parent
                visible: bar.model.checkingAnnounced
                width: 20
                height: 20
                strokeWidth: 2
            }
        }
        AppIconButton {
            objectName: "financeBackButton"
            visible: bar.model.showsFinanceBack
            iconName: "account_balance"
            text: "Volver a Finanzas"
            color: bar.theme.onSurface
            onClicked: bar.model.selectResource("finance")
        }
        AppIconButton {
            id: accountButton
            objectName: "accountButton"
            text: "Cuenta y preferencias"
            color: bar.theme.onSurface
            Accessible.role: Accessible.ButtonMenu
            onClicked: accountMenu.open()

            contentItem: Item {
                UserAvatar {
                    anchors.centerIn: parent
                    radius: 17
                    name: bar.model.accountName
                    imageUrl: bar.model.avatarUrl
                }
            }

            AppMenu {
                id: accountMenu
                objectName: "accountMenu"
                y: accountButton.height
                x: accountButton.width - width

                HomeMenuItem {
                    objectName: "themeEntry"
                    iconName: bar.model.themeEntryIcon
                    text: bar.model.themeEntryText
                    onTriggered: bar.model.toggleTheme()
                }
                MenuSeparator {}
                HomeMenuItem {
                    objectName: "logoutEntry"
                    iconName: "logout"
                    text: "Cerrar sesión"
                    onTriggered: bar.model.logout()
                }
            }
        }
    }
}
