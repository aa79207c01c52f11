import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// The app bar of a pushed page: a back arrow, the title and, at the right end, the page's
// actions (the items declared inside the bar, usually AppIconButtons).
ToolBar {
    id: bar

    property string title
    /// The bar's colour; the app bar's own unless a page over a dark picture needs a solid one.
    property color barColor: theme.appBarBackground
    /// The items shown at the right end, in order.
    default property alias actions: actionRow.data
    /// The back arrow is shown (not on a page that is a section's body).
    property bool backVisible: true
    readonly property var theme: AppAppearance.theme

    signal back()

    height: theme.appBarHeight
    Material.elevation: 0
    background: Rectangle { color: bar.barColor }

    AppIconButton {
        id: backButton
        objectName: "appBarBack"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.backVisible
        iconName: "arrow_back"
        text: "Atrás"
        color: bar.theme.onSurface
        onClicked: bar.back()
    }
    Label {
        objectName: "appBarTitle"
        anchors.left: bar.backVisible ? backButton.right : parent.left
        anchors.leftMargin: bar.backVisible ? 8 : 16
        anchors.right: parent.right
        anchors.rightMargin: actionRow.width > 0 ? actionRow.width + 12 : 0
        anchors.verticalCenter: parent.verticalCenter
        TextWrap.line: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: bar.theme.appBarTitleSize
        font.weight: bar.theme.appBarTitleWeight
        color: bar.theme.onSurface
    }
    Row {
        id: actionRow
        objectName: "appBarActions"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
