import QtQuick
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// Draws the sheet host's layers: a scrim, and each sheet rising from the bottom with rounded
// top corners and a drag handle. A tap on the scrim or a drag down dismisses the top sheet,
// unless it is not dismissible. While a sheet is shown the keys and the wheel go to the top one
// only.
FocusScope {
    id: root

    required property SheetHost host
    readonly property var theme: AppAppearance.theme
    property int riseDuration: 250

    anchors.fill: parent
    visible: host.depth > 0

    ModalFocus {
        surface: root
        shown: root.host.depth > 0
        layers: root.host
    }

    Repeater {
        model: root.host

        delegate: FocusScope {
            id: layer
            required property url source
            required property QtObject contentModel
            required property bool dismissible
            required property int index
            readonly property bool topmost: index === root.host.depth - 1

            anchors.fill: parent
            focus: topmost
            Keys.onEscapePressed: root.host.dismiss()

            ModalScrim {
                anchors.fill: parent
                onTapped: if (layer.topmost) root.host.dismiss()
            }

            Rectangle {
                id: sheet
                objectName: "sheetPanel"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 640)
                // A content may ask for a fixed share of the screen (`sheetHeightRatio`).
                readonly property real fixedRatio: loader.item && loader.item.sheetHeightRatio > 0
                                                   ? loader.item.sheetHeightRatio : 0
                height: fixedRatio > 0 ? parent.height * fixedRatio
                                       : Math.min(handle.height + loader.implicitHeight, parent.height * 0.9)
                y: parent.height - height + Math.max(0, drag.offset) + rise
                radius: 28
                color: root.theme.surface
                property real rise: PlatformFeedback.animationsEnabled ? height : 0

                // Square lower corners under the rounded top.
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: parent.radius
                    color: parent.color
                }
                MouseArea {
                    anchors.fill: parent // taps on the sheet never reach the scrim
                }
                Item {
                    id: handle
                    width: parent.width
                    height: 22

                    Rectangle {
                        anchors.centerIn: parent
                        width: 32
                        height: 4
                        radius: 2
                        color: root.theme.onSurfaceVariant
                        opacity: 0.4
                    }
                    MouseArea {
                        id: drag
                        property real startY: 0
                        property real offset: 0
                        anchors.fill: parent
                        enabled: layer.dismissible
                        onPressed: (mouse) => { startY = mapToItem(layer, mouse.x, mouse.y).y }
                        onPositionChanged: (mouse) => { offset = mapToItem(layer, mouse.x, mouse.y).y - startY }
                        onReleased: {
                            const far = offset > sheet.height / 4
                            offset = 0
                            if (far && layer.topmost)
                                root.host.dismiss()
                        }
                    }
                }
                Loader {
                    id: loader
                    objectName: "sheetContent"
                    y: handle.height
                    width: parent.width
                    height: parent.height - handle.height
                    clip: true
                    focus: true
                }

                NumberAnimation on rise {
                    to: 0
                    duration: root.riseDuration
                    easing.type: Easing.OutCubic
                    running: PlatformFeedback.animationsEnabled
                    // Risen for good: a sheet that grows later (a loaded detail) stays in view.
                    onFinished: sheet.rise = 0
                }
            }

            Component.onCompleted: loader.setSource(source, { "model": contentModel })
        }
    }
}
