// The processing of one crossover way in a row of boxes: its GEQ / PEQ slot, its delay, its
// level and its limiter, each opening its editor; the hovered box is framed in the way colour.
import QtQuick 2.15
import BrindletComponents 1.0

Row {
    id: strip
    property var zoneChannel: null
    property int way: 0
    property color wayColour: "white"
    // Which box is hovered: "geq", "delay", "level", "limiter" or "".
    property string hovered: ""
    // The boxes' width: narrower when four ways share the page.
    property real boxWidth: 64
    signal boxClicked(string box)

    readonly property var limiter: zoneChannel ? zoneChannel["xover" + way + "LimiterBackend"] || null : null
    readonly property var geqForm: zoneChannel ? zoneChannel["xover" + way + "GEQFormBackend"] || null : null
    readonly property var delayValue: zoneChannel ? zoneChannel["xover" + way + "DelayValueDriver"] || null : null
    readonly property var delayBypass: zoneChannel ? zoneChannel["xover" + way + "DelayBypassDriver"] || null : null
    readonly property var delayUnits: (typeof systemManager !== "undefined" && systemManager) ? systemManager.delaySettingsUnitXOverDriver : null
    spacing: 4

    component Box: Rectangle {
        id: box
        property string name: ""
        property string title: ""
        default property alias content: inner.data
        width: strip.boxWidth; height: 70
        color: strip.hovered === name ? "#33ffffff" : "transparent"
        border.color: strip.hovered === name ? strip.wayColour : BrindletEnums.tintMid
        border.width: strip.hovered === name ? 2 : 1
        radius: 3
        Text {
            y: 3
            x: 1
            width: parent.width - 2
            text: box.title
            horizontalAlignment: Text.AlignHCenter
            color: BrindletEnums.plainBright
            font.pixelSize: 11
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 7
        }
        Item { id: inner; x: 4; y: 20; width: parent.width - 8; height: parent.height - 24 }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onContainsMouseChanged: strip.hovered = containsMouse ? box.name : (strip.hovered === box.name ? "" : strip.hovered)
            onClicked: strip.boxClicked(box.name)
        }
    }

    Box {
        id: geqBox
        objectName: "xoverWayGEQBox" + strip.way
        name: "geq"; title: "GEQ / PEQ"
        readonly property bool bypassed: strip.geqForm && strip.geqForm.bypassDriver ? !!strip.geqForm.bypassDriver.value : false
        readonly property bool isGEQ: strip.geqForm ? strip.geqForm.unitTypeIsGEQ : true
        // A graphic-EQ mark, or "PEQ" while the slot holds the parametric EQ; dim while bypassed.
        Row {
            anchors.centerIn: parent
            visible: geqBox.isGEQ
            spacing: 3
            Repeater {
                model: [10, 18, 26, 16, 22, 12]
                Rectangle {
                    width: 4; height: modelData; anchors.bottom: parent.bottom
                    color: geqBox.bypassed ? BrindletEnums.plainMid : strip.wayColour
                    opacity: 0.8
                }
            }
        }
        Text {
            anchors.centerIn: parent
            visible: !geqBox.isGEQ
            text: "PEQ"
            color: geqBox.bypassed ? BrindletEnums.plainMid : strip.wayColour
            font.pixelSize: 13
        }
    }
    Box {
        objectName: "xoverWayDelayBox" + strip.way
        name: "delay"; title: "Delay"
        readonly property bool bypassed: strip.delayBypass ? !strip.delayBypass.value : true
        Text {
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            text: !strip.delayValue ? "" : BrindletEnums.valueText(
                      [BrindletEnums.Milliseconds96k, BrindletEnums.DelayMetres, BrindletEnums.DelayFeet,
                       BrindletEnums.DelaySamples][Math.max(0, Math.min(3, strip.delayUnits ? strip.delayUnits.value : 0))],
                      strip.delayValue.networkValue, {})
            color: parent.parent.bypassed ? BrindletEnums.plainMid : BrindletEnums.plainBright
            font.pixelSize: 13
        }
    }
    Box {
        objectName: "xoverWayLevelBox" + strip.way
        name: "level"; title: "Level"
        Text {
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            text: strip.limiter && strip.limiter.faderDriver
                  ? BrindletEnums.valueText(BrindletEnums.Gain, strip.limiter.faderDriver.networkValue, { zeroAtMin: true }) : ""
            color: BrindletEnums.plainBright
            font.pixelSize: 13
        }
    }
    Box {
        objectName: "xoverWayLimiterBox" + strip.way
        name: "limiter"; title: "Limiter"
        readonly property bool bypassed: strip.limiter && strip.limiter.bypassDriver ? !!strip.limiter.bypassDriver.value : true
        Text {
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            text: strip.limiter && strip.limiter.thresholdDriver
                  ? BrindletEnums.valueText(BrindletEnums.Gain, strip.limiter.thresholdDriver.networkValue, {}) : ""
            color: parent.parent.bypassed ? BrindletEnums.plainMid : BrindletEnums.plainBright
            font.pixelSize: 13
        }
    }
}
