import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The round picture of a person: the picture at the server's address inside a thin ring, or
// the initial of the name while there is none (and while an SVG loads, and when loading fails).
Item {
    id: root

    property string name
    property string imageUrl
    property real radius: 20
    // The theme has no primary container colours: primary and on-primary stand in.
    property color background: theme.primary
    property color foreground: theme.onPrimary
    readonly property var theme: AppAppearance.theme
    readonly property real contentSize: 2 * radius - 4

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.theme.surface
        border.width: 1
        border.color: root.theme.outlineVariant
    }

    Rectangle {
        objectName: "fallbackFace"
        anchors.centerIn: parent
        width: root.contentSize
        height: root.contentSize
        radius: width / 2
        color: root.background
        visible: picture.showsFallback

        Text {
            anchors.centerIn: parent
            TextWrap.line: IdentityVisuals.initial(root.name)
            textFormat: Text.PlainText
            color: root.foreground
            font.pixelSize: 0.82 * root.radius
            font.weight: 800
        }
    }

    RemotePicture {
        id: picture
        objectName: "picture"
        anchors.centerIn: parent
        width: root.contentSize
        height: root.contentSize
        source: root.imageUrl
        fillMode: RemotePicture.Cover
        cornerRadius: width / 2
        visible: status === RemotePicture.Ready
    }
}
