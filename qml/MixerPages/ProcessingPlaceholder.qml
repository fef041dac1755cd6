// The place of a processing page that this program does not have yet: its title and a line
// saying so.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: placeholder
    objectName: "processingPlaceholder"
    property string title: ""
    color: BrindletEnums.formBackground
    radius: BrindletEnums.formBackgroundRadius

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.title
            color: BrindletEnums.plainBright
            font.pixelSize: 20
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Available in a later version"
            color: BrindletEnums.plainDim
            font.pixelSize: 14
        }
    }
}
