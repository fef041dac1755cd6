// The frame of a page whose controls are not in this program yet: its title and a line
// saying whether a unit is connected.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: placeholder
    property string title: ""
    property string detail: ""
    color: "transparent"

    Column {
        anchors.centerIn: parent
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.title
            color: "white"
            font.pixelSize: 22
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.detail
            textFormat: Text.PlainText
            color: BrindletEnums.plainDim
            font.pixelSize: 14
        }
    }
}
