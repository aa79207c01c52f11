import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Templates as T
import Vantelia.Core.Widgets

// Server text where it is shown as typed, and fixed texts where the toolkit draws them.
Item {
    id: page
    required property ProbeScreen model
    required property string name
    readonly property var labels: model.labels // the screen's fixed texts

    component Entry: PlainMenuItem {}

    QQC.Label {
        TextWrap.line: page.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }
    Text {
        TextWrap.text: page.name
        textFormat: Text.PlainText
        maximumLineCount: 2
    }
    TextEdit {
        text: page.name
        textFormat: TextEdit.PlainText
    }
    PlainMenuItem {
        text: page.name
    }
    Entry {
        text: page.name
    }
    T.MenuItem {
        text: page.name
    }
    QQC.Button {
        text: page.model.labels.title
    }
    QQC.ToolButton {
        text: page.labels.title
        QQC.ToolTip.visible: hovered
    }
    QQC.Tumbler {
        model: 3
        delegate: QQC.Label {
            required property int modelData
            TextWrap.line: modelData
            textFormat: Text.PlainText
        }
    }
    QQC.Menu {
        QQC.Action {
            text: "Abrir"
        }
    }
}
