import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Widgets

// The toolkit's drop-down with its entries shown as typed (AppMenuItem): its own entries read
// a "<" in an option as markup. The model is a list of texts, or of objects read by textRole.
ComboBox {
    id: control

    // While open the list takes the pointer.
    readonly property ModalPopup listModality: ModalPopup {
        popup: control.popup
    }

    delegate: AppMenuItem {
        required property var modelData
        required property int index
        width: ListView.view.width
        text: control.textRole.length > 0 ? modelData[control.textRole] : modelData
        font: control.font
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
        Material.foreground: control.currentIndex === index ? control.Material.accentColor : control.Material.foreground
    }
}
