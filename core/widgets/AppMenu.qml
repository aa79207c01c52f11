import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Widgets

// A menu as wide as its longest entry (the toolkit's keeps one width and cuts longer entries)
// that takes the pointer while it is open (ModalPopup).
Menu {
    id: menu

    readonly property real widestEntry: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }
    readonly property ModalPopup modality: ModalPopup {
        popup: menu
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            widestEntry + leftPadding + rightPadding)
}
