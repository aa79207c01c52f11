// expect: ToolButton draws `page.model.labels.owner` as rich text
import QtQuick
import QtQuick.Controls

// The screen's labels are constant, but `owner` is filled in at run time.
Item {
    id: page
    required property ProbeScreen model

    ToolButton {
        text: page.model.labels.owner
    }
}
