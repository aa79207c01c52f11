import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Home

// The navigation drawer over the shell, open while the view-model says so: the account
// header, the "Inicio" tile, "MÁS HERRAMIENTAS" with the other sections, and below the list
// the outbox tile and the connection card. A tap on the scrim or Escape closes it; while it is
// open the keys and the wheel stay on it.
FocusScope {
    id: root

    required property HomeScreen model
    readonly property var theme: AppAppearance.theme
    readonly property bool open: model.drawerOpen

    visible: open || panel.x > -panel.width
    Accessible.ignored: !open
    Keys.onEscapePressed: root.model.closeDrawer()

    ModalFocus {
        surface: root
        shown: root.open
    }

    ModalScrim {
        objectName: "drawerScrim"
        anchors.fill: parent
        active: root.open
        opacity: root.open ? 0.32 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        onTapped: root.model.closeDrawer()
    }

    Rectangle {
        id: panel
        objectName: "drawerPanel"
        width: Math.min(root.width - 56, 320)
        height: root.height
        x: root.open ? 0 : -width
        color: root.theme.drawerColor
        Behavior on x { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

        // The rounded outer edge of the panel.
        radius: root.theme.drawerRadius
        Rectangle {
            width: parent.radius
            height: parent.height
            color: parent.color
        }

        // Taps on the panel stay on it.
        MouseArea { anchors.fill: parent }

        Column {
            id: header
            objectName: "drawerHeader"
            x: 20
            y: 24
            width: panel.width - 40
            spacing: 4

            UserAvatar {
                radius: 28
                name: root.model.accountName
                imageUrl: root.model.avatarUrl
            }
            Item { width: 1; height: 8 }
            Label {
                objectName: "drawerName"
                width: parent.width
                TextWrap.line: root.model.headerName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.titleMedium
                font.weight: Font.Bold
                color: root.theme.onSurface
            }
            Label {
                objectName: "drawerEmail"
                width: parent.width
                TextWrap.line: root.model.email
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: TypeScale.bodyMedium
                color: root.theme.onSurfaceVariant
            }
        }

        Rectangle {
            id: divider
            anchors.top: header.bottom
            anchors.topMargin: 16
            width: panel.width
            height: 1
            color: root.theme.dividerColor
        }

        Flickable {
            id: list
            objectName: "drawerList"
            anchors.top: divider.bottom
            anchors.bottom: footerDivider.top
            width: panel.width
            contentHeight: tiles.implicitHeight + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: tiles
                x: 12
                y: 8
                width: panel.width - 24

                Repeater {
                    model: root.model.homeSection
                    delegate: HomeDrawerTile {
                        objectName: "homeTile"
                        width: tiles.width
                        onTapped: root.model.selectFromDrawer(uid)
                    }
                }
                Label {
                    objectName: "moreToolsHeading"
                    visible: root.model.drawerSections.count > 0
                    leftPadding: 16
                    topPadding: 16
                    bottomPadding: 8
                    text: "MÁS HERRAMIENTAS"
                    textFormat: Text.PlainText
                    font.pixelSize: TypeScale.labelMedium
                    font.weight: Font.Bold
                    font.letterSpacing: 1.0
                    color: root.theme.onSurfaceVariant
                }
                Repeater {
                    model: root.model.drawerSections
                    delegate: HomeDrawerTile {
                        objectName: "drawerTile"
                        width: tiles.width
                        onTapped: root.model.selectFromDrawer(uid)
                    }
                }
            }
        }

        Rectangle {
            id: footerDivider
            anchors.bottom: footer.top
            anchors.bottomMargin: 12
            width: panel.width
            height: 1
            color: root.theme.dividerColor
        }

        Column {
            id: footer
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            x: 12
            width: panel.width - 24
            spacing: 10

            MutationOutboxStatus {
                objectName: "outboxTile"
                width: parent.width
                model: root.model.outboxStatus
            }
            ConnectionCard {
                objectName: "connectionCard"
                width: parent.width
                model: root.model
            }
        }
    }
}
