import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Widgets
import Vantelia.Tests

// A sheet whose button closes it with a value.
Column {
    required property QtObject model
    width: parent ? parent.width : 300
    padding: 16
    spacing: 8

    Label { text: "Hoja de prueba" }
    AppButton {
        objectName: "sheetDone"
        text: "Listo"
        onClicked: Fixtures.sheets.closeWith("hecho")
    }
}
