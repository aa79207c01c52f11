// expect: Q.Text without textFormat
import QtQuick as Q

Q.Text {
    required property string name
    text: name
}
