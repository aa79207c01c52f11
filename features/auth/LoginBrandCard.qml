import QtQuick
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The brand card at the top of the sign-in screen: the logo on a light square, the app's name
// and the line of the audience signing in, on a dark navy panel in either theme.
Rectangle {
    id: card

    property string name
    property string subtitle

    implicitHeight: row.implicitHeight + 36
    radius: 24
    color: "#04132D"
    border.width: 1
    border.color: Qt.rgba(0x72 / 255, 0xB7 / 255, 0xD3 / 255, 0.34)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.12)

            Image {
                objectName: "logo"
                anchors.centerIn: parent
                width: 48
                height: 48
                sourceSize.width: 144
                sourceSize.height: 144
                source: "assets/vantelia_logo.png"
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.ignored: true
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "brandName"
                Layout.fillWidth: true
                TextWrap.line: card.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppAppearance.theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                color: "white"
            }
            Text {
                objectName: "brandSubtitle"
                Layout.fillWidth: true
                TextWrap.text: card.subtitle
                textFormat: Text.PlainText
                font.family: AppAppearance.theme.fontFamily
                font.pixelSize: 13
                color: "#C8D8ED"
            }
        }
    }
}
