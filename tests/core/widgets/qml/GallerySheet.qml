import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// A bottom sheet's content for the gallery.
ColumnLayout {
    required property QtObject model
    width: parent ? parent.width : 400
    spacing: 12

    OperationSectionHeader { Layout.leftMargin: 20; Layout.rightMargin: 20; title: "Nueva nota"; subtitle: "Una hoja inferior con su contenido" }
    MobileSubmitButton { Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.bottomMargin: 20; label: "Guardar"; busyLabel: "Guardando..." }
}
