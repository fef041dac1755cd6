// The inputs of one automatic mic mixer as a row of strips, with the mixer's input picker and
// its active and best-mic switches. A wide row scrolls; a narrow one is centred.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: strips
    width: 800; height: 400

    property var ammBackend: null
    property var gridSelection: null
    readonly property var manager: systemManager.ammManagerBackend
    readonly property bool nomMode: !!manager && !!manager.modeDriver && manager.modeDriver.value
    readonly property var inputs: ammBackend ? ammBackend.inputBackends : []
    readonly property bool contentIsCentred: row.width <= view.width

    function rewind() { view.contentX = 0 }
    onAmmBackendChanged: rewind()
    onContentIsCentredChanged: rewind()

    Text {
        objectName: "ammNoInputs"
        anchors.centerIn: parent
        visible: strips.inputs.length === 0
        text: "No Inputs Assigned"
        color: "grey"; font.pixelSize: 50
    }

    Flickable {
        id: view
        objectName: "ammStripView"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(700, row.width); height: 300
        clip: true
        contentWidth: row.width; contentHeight: row.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        Row {
            id: row
            spacing: 5
            Repeater {
                model: strips.inputs
                AMMInputStrip {
                    ammInput: modelData
                    ammBackend: strips.ammBackend
                    nomMode: strips.nomMode
                    onClickedOnHeader: if (typeof jumpToInputStrip === "function" && channel)
                                           jumpToInputStrip(channel.channelNumber, 8)
                }
            }
        }
        WheelHandler {
            onWheel: {
                var d = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
                view.contentX = Math.max(0, Math.min(view.contentWidth - view.width, view.contentX - d / 120 * 100))
            }
        }
    }

    BrindletHorizontalScrollBar {
        objectName: "ammScrollBar"
        anchors.horizontalCenter: view.horizontalCenter
        y: view.y + view.height
        width: view.width; height: 40
        visible: !strips.contentIsCentred
        from: 0; to: Math.max(0, view.contentWidth - view.width)
        value: view.contentX
        onMoved: view.contentX = value
        onClickedLeft: view.contentX = Math.max(0, view.contentX - 85)
        onClickedRight: view.contentX = Math.min(to, view.contentX + 85)
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 80
        BrindletButton {
            objectName: "ammSetAssignedInputs"
            width: 150; height: 35
            text: "Set Assigned Inputs"
            onClicked: if (strips.ammBackend && strips.gridSelection)
                           strips.gridSelection.openSelection(strips.ammBackend.createAssignedInputsGridSelection())
        }
        BrindletToggleButton {
            objectName: "ammActive"
            width: 60; height: 30
            text: "Active"
            driver: strips.ammBackend ? strips.ammBackend.bypassDriver : null
            invertDriver: true
        }
        BrindletToggleButton {
            objectName: "ammBestMic"
            visible: strips.nomMode
            width: 60; height: 30
            text: "Best Mic"
            mainColour: "#e0e000"
            driver: strips.ammBackend ? strips.ammBackend.bestMicDriver : null
        }
    }
}
