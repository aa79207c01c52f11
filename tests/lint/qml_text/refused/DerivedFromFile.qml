// expect: BareMenuItem draws `name` as rich text
import QtQuick

// BareMenuItem (a file beside this one) is the toolkit's MenuItem with its own label.
Item {
    required property string name

    BareMenuItem {
        text: name
    }
}
