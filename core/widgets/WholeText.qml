import QtQuick
import Vantelia.Core.Widgets

// A record's own free text (a description, notes), wrapped and shown whole however long, in
// plain text: ActionableText without links. A wrapped label shows at most
// `display_text::wrappedLength` characters of a text; this lays a long one out in pieces.
ActionableText {
    findsLinks: false
}
