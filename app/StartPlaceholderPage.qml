import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation

// The home until the start-up gate takes its place.
Page {
    background: null

    Label {
        anchors.centerIn: parent
        text: "Vantelia"
        font.pixelSize: 28
        font.weight: Font.Bold
        color: AppAppearance.theme.primary
    }
}
