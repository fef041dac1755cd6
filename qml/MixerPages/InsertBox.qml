import QtQuick 2.15
import "qrc:/qml"

// An insert's box in a channel strip: at a glance whether the send and the return are patched,
// or which echo canceller holds the insert, with the strip's signal line through the box while
// the insert passes the signal (bypassed, or no return). Shown once the channel has linked.
StripBox {
    id: insertBox
    objectName: "insertBox"

    // The strip's cInputChannelBackend or cZoneChannelBackend.
    property var channel: null
    // 0 insert A, 1 insert B (a zone's box always 0).
    property int insertIndex: 0
    // The strip's signal colour.
    property color lineColour: "white"

    readonly property bool isInput: !!channel && channel.isInputChannel === true
    readonly property bool isInsertB: isInput && insertIndex !== 0
    // The strip's header text for the box.
    readonly property string title: !isInput ? "Insert" : isInsertB ? "Insert\nB" : "Insert\nA"

    readonly property var bypassDriver: channel ? (isInsertB ? channel.insertBBypassDriver : channel.insertABypassDriver) || null : null
    readonly property bool bypassed: !!bypassDriver && bypassDriver.value === true
    readonly property bool sendAssigned: !!channel && (isInsertB ? channel.insertBSendAssigned : channel.insertASendAssigned) === true
    readonly property bool returnAssigned: !!channel && (isInsertB ? channel.insertBReturnAssigned : channel.insertAReturnAssigned) === true
    // The echo-canceller channel that holds the insert, if any (inputs only).
    readonly property var aecChannel: isInput ? (isInsertB ? channel.aecChannelInsertB : channel.aecChannelInsertA) || null : null
    readonly property string aecText: {
        if (!aecChannel)
            return ""
        var end = isInsertB ? "\nFar End" : "\nNear End"
        var root = aecChannel.multiMicRoot
        if (root)
            return "Multi-Mic\nAEC " + (root.channelNumber + 1) + end
        return "AEC " + (aecChannel.channelNumber + 1) + end
    }
    readonly property string imageSource: sendAssigned && returnAssigned ? "qrc:/InsertAssigned.png"
                                        : sendAssigned ? "qrc:/InsertSendAssigned.png"
                                        : returnAssigned ? "qrc:/InsertReturnAssigned.png"
                                        : "qrc:/InsertUnassigned.png"

    width: 60
    canHaveMeters: false
    visible: !!channel && channel.channelConnectionCompleted === true

    Item {
        id: area
        anchors.fill: parent

        ChannelLines {
            objectName: "insertBoxLines"
            anchors.fill: parent
            channel: insertBox.channel
            lineColour: insertBox.lineColour
            isBypass: insertBox.bypassed
            visible: insertBox.bypassed || !insertBox.returnAssigned
        }

        Image {
            objectName: "insertBoxImage"
            width: 50; height: 15
            anchors.horizontalCenter: parent.horizontalCenter
            y: insertBox.returnAssigned ? (parent.height - height) / 2 : channel && channel.isStereoLHS ? 2 : 5
            fillMode: Image.PreserveAspectFit
            source: insertBox.imageSource
            visible: !insertBox.bypassed && !insertBox.aecChannel
        }

        Text {
            objectName: "insertBoxAECText"
            anchors.centerIn: parent
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.pixelSize: insertBox.isInsertB ? 11 : 12
            text: insertBox.aecText
            visible: !!insertBox.aecChannel
        }
    }
}
