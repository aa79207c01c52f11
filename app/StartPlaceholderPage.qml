import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation

// A plain page with the app's name.
Page {
    background: null

    Label {
        anchors.centerIn: parent
        text: "Vantelia"
        textFormat: Text.PlainText
        font.pixelSize: 28
        font.weight: Font.Bold
        color: AppAppearance.theme.primary
    }
}
