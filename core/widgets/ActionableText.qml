import QtQuick
import QtQuick.Controls
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

// Free text whose phone numbers, e-mail and web addresses open in an external application
// when tapped, shown whole. A long text is laid out in pieces stacked one under the other (the
// model makes them a few at a time), so no item lays out much of it at once.
Item {
    id: root

    property string text
    /// Addresses are found and open when tapped; without, the text is plain throughout.
    property bool findsLinks: true
    property alias font: look.font
    property alias color: look.color
    readonly property var theme: AppAppearance.theme
    /// The widest piece, unwrapped.
    property real widest: 0

    function measure() {
        let widest = 0
        for (let i = 0; i < repeater.count; ++i) {
            const piece = repeater.itemAt(i)
            if (piece && piece.item)
                widest = Math.max(widest, piece.item.implicitWidth)
        }
        root.widest = widest
    }

    implicitWidth: widest
    implicitHeight: column.implicitHeight

    ActionableTextModel {
        id: textModel
        text: root.text
        findsLinks: root.findsLinks
        linkColor: root.theme.primary
    }

    // Holds the font and colour every piece is drawn in.
    Label {
        id: look
        visible: false
        text: ""
        textFormat: Text.PlainText
    }

    Column {
        id: column
        width: root.width

        Repeater {
            id: repeater
            model: textModel.pieces
            // Its height at once, not at the column's next polish: a list or a sheet that
            // places the text sees its height when it comes.
            onItemAdded: column.forceLayout()
            onItemRemoved: root.measure()

            Loader {
                id: piece
                required property string pieceText
                required property bool rich
                width: column.width
                sourceComponent: rich ? linkedPiece : plainPiece

                Component {
                    id: linkedPiece
                    Label {
                        id: linked
                        objectName: "textPiece"
                        font: look.font
                        color: look.color
                        TextWrap.text: piece.pieceText
                        textFormat: Text.RichText
                        onImplicitWidthChanged: root.widest = Math.max(root.widest, implicitWidth)
                        onLinkActivated: link => textModel.activate(link)

                        HoverHandler {
                            cursorShape: linked.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                        }
                    }
                }
                // A piece without links is laid out as plain text, in a fraction of the time.
                Component {
                    id: plainPiece
                    Label {
                        objectName: "textPiece"
                        font: look.font
                        color: look.color
                        TextWrap.text: piece.pieceText
                        textFormat: Text.PlainText
                        onImplicitWidthChanged: root.widest = Math.max(root.widest, implicitWidth)
                    }
                }
            }
        }
    }
}
