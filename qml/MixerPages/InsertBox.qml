// stand-in: insert replaces it.
// The insert box of a strip row: send and return state of one insert of the channel.
import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: insertBox
    objectName: "insertBox"
    property var channel: null
    property int insertIndex: 0
    width: 60; height: 48

    StripBox {
        anchors.fill: parent
        canHaveMeters: false
        Text {
            anchors.fill: parent
            text: "Insert " + (insertBox.insertIndex === 0 ? "A" : "B")
            color: BrindletEnums.plainDim
            font.pixelSize: 10
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
