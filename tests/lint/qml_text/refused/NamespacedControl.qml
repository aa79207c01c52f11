// expect: QQC.MenuItem draws `name` as rich text
import QtQuick
import QtQuick.Controls as QQC

QQC.Menu {
    required property string name

    QQC.MenuItem {
        text: name
    }
}
