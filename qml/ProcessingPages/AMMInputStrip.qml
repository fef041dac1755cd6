// One input of an automatic mic mixer: its name, on switch, chair switch or priority level,
// the gain the unit applies as a bar, and its solo switch.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: strip
    width: 80
    height: column.height

    property var ammInput: null
    property var ammBackend: null
    property bool nomMode: true
    readonly property var channel: ammInput ? ammInput.inputChannelBackend : null
    readonly property bool channelVisible: !!channel && !channel.isStereoRHS
    signal clickedOnHeader()

    visible: channelVisible

    Column {
        id: column
        spacing: 3
        width: parent.width

        Rectangle {
            objectName: "ammStripHeader"
            width: 80; height: 34
            radius: 2
            color: strip.channel ? strip.channel.colour : "black"
            border.color: "grey"; border.width: 2
            Text {
                anchors.fill: parent; anchors.margins: 3
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                text: strip.channel ? strip.channel.numberedName : ""
                color: strip.channel ? systemManager.contrastColourForIndex(strip.channel.colourIndex) : "white"
                font.pixelSize: 12; fontSizeMode: Text.Fit; minimumPixelSize: 8
                wrapMode: Text.Wrap
            }
            MouseArea { anchors.fill: parent; onClicked: strip.clickedOnHeader() }
        }
        BrindletToggleButton {
            objectName: "ammStripOn"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40; height: 0.65 * 40
            text: "On"
            mainColour: "#00c000"
            activeTextWhite: true
            driver: strip.ammInput ? strip.ammInput.onDriver : null
        }
        BrindletToggleButton {
            objectName: "ammStripChair"
            visible: strip.nomMode
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40; height: 0.65 * 40
            text: "Chair"
            mainColour: "#00c000"
            activeTextWhite: true
            driver: strip.ammInput ? strip.ammInput.chairDriver : null
        }
        Column {
            visible: !strip.nomMode
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 5
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Priority\nLevel"
                horizontalAlignment: Text.AlignHCenter
                color: "white"; font.pixelSize: 11
            }
            BrindletValueEdit {
                objectName: "ammStripPriority"
                width: 50; height: 30
                pixelSize: 10
                driver: strip.ammInput ? strip.ammInput.priorityLevelDriver : null
                valueType: BrindletEnums.Gain
            }
        }
        Rectangle {
            objectName: "ammStripBar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 50; height: 150
            color: "black"
            border.color: "white"; border.width: 1
            readonly property bool live: !!strip.ammInput && !strip.ammInput.bypassed
            Rectangle { x: 0; y: 10; width: 8; height: 1; color: "white" }
            Rectangle { id: zeroTick; x: 0; y: (150 - 20) / 7 + 10; width: 8; height: 1; color: "white" }
            // Above its tick, clear of the bar that rises past it.
            Text { x: 2; anchors.bottom: zeroTick.top; text: "0"; color: "white"; font.pixelSize: 9 }
            Rectangle {
                objectName: "ammStripGain"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20
                height: parent.live ? (150 - 20) * strip.ammInput.outputGainZeroToOne : 0
                y: 150 - 10 - height
                color: "#00ffff"
            }
        }
        BrindletToggleButton {
            objectName: "ammStripSolo"
            visible: strip.nomMode
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40; height: 0.65 * 40
            text: "Solo"
            mainColour: "#e0e000"
            driver: strip.ammInput ? strip.ammInput.soloDriver : null
        }
    }
}
