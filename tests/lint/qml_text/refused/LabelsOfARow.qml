// expect: Button draws `row.labels.title` as rich text
import QtQuick
import QtQuick.Controls

// A row of server data may hold anything called labels.
Item {
    required property var row

    Button {
        text: row.labels.title
    }
}
