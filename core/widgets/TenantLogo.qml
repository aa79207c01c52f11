import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The tenant's logo fitted inside a white rounded square, or the initial of its name on a
// tinted square while there is none (and while an SVG loads, and when loading fails).
Item {
    id: root

    property string name
    property string logoUrl
    property real size: 40
    readonly property var theme: AppAppearance.theme
    readonly property bool hasAddress: picture.status !== RemotePicture.Null

    implicitWidth: size
    implicitHeight: size

    component Face: Rectangle {
        color: Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b, 0.12)

        Text {
            anchors.centerIn: parent
            TextWrap.line: IdentityVisuals.initial(root.name)
            textFormat: Text.PlainText
            color: root.theme.primary
            font.pixelSize: 0.4 * root.size
            font.weight: 800
        }
    }

    Face {
        objectName: "fallbackFace"
        anchors.fill: parent
        radius: 0.28 * root.size
        visible: !root.hasAddress
    }

    Rectangle {
        anchors.fill: parent
        radius: 0.28 * root.size
        color: "white"
        visible: root.hasAddress

        Face {
            objectName: "loadingFace"
            anchors.fill: parent
            anchors.margins: 0.12 * root.size
            visible: picture.showsFallback
        }

        RemotePicture {
            id: picture
            objectName: "picture"
            anchors.fill: parent
            anchors.margins: 0.12 * root.size
            source: root.logoUrl
            fillMode: RemotePicture.Contain
            visible: status === RemotePicture.Ready
        }
    }
}
