// stand-in: insert replaces it.
// The insert box of a channel strip: whether the insert's send and return are patched.
import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: insertBox
    objectName: "stripInsertBox"
    property var channel: null
    property int insertIndex: 0
    readonly property bool bypassed: channel && channel.insertABypassDriver ? !!channel.insertABypassDriver.value : false
    readonly property bool sendAssigned: channel ? channel.insertASendAssigned === true : false
    readonly property bool returnAssigned: channel ? channel.insertAReturnAssigned === true : false

    // Send and return jacks, lit when patched.
    Row {
        anchors.centerIn: parent
        spacing: 6
        visible: !insertBox.bypassed
        Repeater {
            model: [insertBox.sendAssigned, insertBox.returnAssigned]
            Rectangle {
                width: 14; height: 10; radius: 3
                color: modelData ? BrindletEnums.tintBright : "transparent"
                border.width: 1
                border.color: BrindletEnums.plainMid
            }
        }
    }
    ChannelLines {
        anchors.fill: parent
        visible: insertBox.bypassed || !insertBox.returnAssigned
        channel: insertBox.channel
        lineColour: "#DDDDDD"
        isBypass: insertBox.bypassed
    }
}
