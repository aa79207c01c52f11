import QtQuick
import QtQuick.Controls.Material
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// One message: at most 420 wide, the user's own at the right on the dark blue without a name,
// everybody else's at the left on the surface with the author's name; the references as chips.
Item {
    id: root

    property string bodyText
    property string actorName
    property bool own
    property var references: []
    property color accent
    property color ownColor
    readonly property var theme: AppAppearance.theme
    readonly property color textColor: own ? "white" : theme.onSurface

    signal referencePressed(int reference)

    implicitHeight: bubble.height

    Rectangle {
        id: bubble
        objectName: "bubble"
        readonly property real maxWidth: Math.min(420, root.width)
        readonly property real innerWidth: Math.min(maxWidth - 2 * 14,
                                                    Math.max(name.implicitWidth, body.implicitWidth, chipsWidth))
        // What the chips need on one line.
        readonly property real chipsWidth: {
            let total = 0
            for (let i = 0; i < repeater.count; ++i)
                total += repeater.itemAt(i) ? repeater.itemAt(i).implicitWidth + chips.spacing : 0
            return Math.max(0, total - chips.spacing)
        }
        x: root.own ? root.width - width : 0
        width: innerWidth + 2 * 14
        height: column.implicitHeight + 2 * 10
        radius: 16
        color: root.own ? root.ownColor : root.theme.surface
        border.width: root.own ? 0 : 1
        border.color: root.theme.outlineVariant

        Column {
            id: column
            x: 14
            y: 10
            width: bubble.innerWidth
            spacing: 4

            Label {
                id: name
                objectName: "bubbleAuthor"
                visible: !root.own
                width: parent.width
                TextWrap.line: root.actorName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: TypeScale.labelMedium
                font.weight: Font.Bold
                color: root.accent
            }
            Label {
                id: body
                objectName: "bubbleBody"
                width: parent.width
                TextWrap.text: root.bodyText
                textFormat: Text.PlainText
                font.pixelSize: TypeScale.bodyMedium
                color: root.textColor
            }
            Flow {
                id: chips
                objectName: "bubbleReferences"
                visible: root.references.length > 0
                width: parent.width
                spacing: 6
                topPadding: 4

                Repeater {
                    id: repeater
                    model: root.references
                    delegate: AppChip {
                        required property string modelData
                        required property int index
                        objectName: "referenceChip"
                        height: 28
                        iconName: "link"
                        text: modelData
                        onClicked: root.referencePressed(index)
                    }
                }
            }
        }
    }
}
