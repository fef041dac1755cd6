// The place of a processing page that this version of the program does not offer yet: its
// title and a line saying so.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: placeholder
    objectName: "processingPlaceholder"
    property string title: ""
    implicitWidth: 400
    implicitHeight: 200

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
            objectName: "placeholderText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Available in a later version"
            color: BrindletEnums.plainDim
            font.pixelSize: 14
        }
    }
}
