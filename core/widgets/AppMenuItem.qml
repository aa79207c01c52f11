import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Widgets

// A menu or drop-down entry whose text is shown as typed: the toolkit's own entry reads a "<"
// in it as markup (an <img> in a name is loaded, and crashed the toolkit's label).
MenuItem {
    id: control

    contentItem: Text {
        // Room for the check mark or the submenu arrow, on their side.
        readonly property real indicatorRoom: control.checkable && control.indicator
                                              ? control.indicator.width + control.spacing : 0
        readonly property real arrowRoom: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        leftPadding: control.mirrored ? arrowRoom : indicatorRoom
        rightPadding: control.mirrored ? indicatorRoom : arrowRoom
        TextWrap.line: control.text
        textFormat: Text.PlainText
        font: control.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: control.enabled ? control.Material.foreground : control.Material.hintTextColor
    }

    FocusRing {
        controlRadius: 6
        inside: true
    }
}
