import QtQuick 2.15
import QtQuick.Controls 2.15

// A channel fader: scale, track, knob, meters and the total-gain pointer.
Item {
    id: fader
    property bool smallVersion: false
    width: smallVersion ? 80 : 110
    height: trackHeight + knobHeight

    property var driver: null
    property var meterDriver: null
    property var rhsMeterDriver: null
    property var totalGainDriver: null
    property var masterControl: null
    property bool showMeters: true
    property bool metersOnRight: true
    property int trackHeight: smallVersion ? 180 : 190
    readonly property real trackX: smallVersion ? 61 : 78
    readonly property real tickEnd: smallVersion ? 49 : 64
    readonly property real knobWidth: smallVersion ? 20 : 26
    readonly property real knobHeight: smallVersion ? 38 : 50
    readonly property real plus10Y: (height - trackHeight) / 2
    readonly property real value: driver ? driver.value : 0
    readonly property real knobCentreY: (1 - value) * trackHeight + plus10Y
    readonly property bool shiftDown: (typeof systemManager !== "undefined" && systemManager) ? !!systemManager.shiftKeyDown : false
    readonly property bool dragging: mouseArea.grabbed
    property alias knob: knob
    property alias menu: menu

    signal valueEdited()

    function requestClosePopup() { menu.close() }

    // The fader position for a point, on its step (coarse with Shift).
    function positionAt(y) {
        var r = 1 - (y - plus10Y) / trackHeight
        r = Math.max(0, Math.min(1, r))
        var step = shiftDown ? 5 / 70 : 0.5 / 70
        return Math.max(0, Math.min(1, Math.round(r / step) * step))
    }
    function write(r) {
        if (!driver) return
        driver.value = r
        if (masterControl && masterControl.masterActive)
            masterControl.setRealValue(r)
        valueEdited()
    }

    Repeater {
        model: 8
        Rectangle {
            readonly property bool longTick: index === 1 || index === 7
            width: fader.smallVersion ? (longTick ? 10 : 5) : (longTick ? 13 : 6)
            height: 1
            x: fader.tickEnd - width
            y: fader.plus10Y + index * fader.trackHeight / 7 - 1
            color: "white"
        }
    }
    Repeater {
        model: [[0, "10"], [1, "0"], [3, "-20"], [5, "-40"]]
        Text {
            readonly property real tickY: fader.plus10Y + modelData[0] * fader.trackHeight / 7 - 1
            width: 30
            height: fader.smallVersion ? 11 : 14
            x: fader.tickEnd - (fader.smallVersion ? 15 : 18) - width
            y: tickY - height / 2
            text: modelData[1]
            color: "white"
            font.pixelSize: height
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
        }
    }
    Rectangle {
        id: track
        width: fader.smallVersion ? 3 : 5
        height: fader.trackHeight
        x: fader.trackX - width / 2
        y: fader.plus10Y
        color: mouseArea.grabbed ? "#1e1e1e" : "#1a1a1a"
    }
    Image {
        id: pointer
        width: 10; height: 10
        visible: fader.totalGainDriver !== null && fader.driver !== null
        readonly property real fraction: {
            if (!fader.totalGainDriver || !fader.driver) return 0
            var span = fader.driver.max - fader.driver.min
            if (span === 0) return 0
            var total = fader.totalGainDriver.networkValue !== undefined ? fader.totalGainDriver.networkValue : fader.totalGainDriver.value
            return Math.max(0, Math.min(1, (total - fader.driver.min) / span))
        }
        x: fader.tickEnd - width
        y: fader.plus10Y + (1 - fraction) * fader.trackHeight - height / 2
        source: "qrc:/Gain_Pointer.png"
    }
    Image {
        id: knob
        width: fader.knobWidth; height: fader.knobHeight
        x: fader.trackX - width / 2
        y: fader.knobCentreY - height / 2
        source: fader.smallVersion ? "qrc:/Fader2_Small.png" : "qrc:/Fader2_Large.png"
    }
    Item {
        id: meters
        visible: fader.showMeters && fader.driver !== null && fader.meterDriver !== null
        width: 12; height: fader.height
        x: fader.metersOnRight ? fader.width - 3 - width : 3
        BrindletMeter { x: 0; width: 5; height: parent.height; driver: fader.meterDriver }
        BrindletMeter { x: 7; width: 5; height: parent.height; driver: fader.rhsMeterDriver ? fader.rhsMeterDriver : fader.meterDriver }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        property bool grabbed: false
        property real offset: 0
        onContainsMouseChanged: if (fader.masterControl) fader.masterControl.childHoveredChanged(containsMouse)
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                menu.x = mouse.x; menu.y = mouse.y
                menu.open()
                return
            }
            if (Math.abs(mouse.y - fader.knobCentreY) <= fader.knobHeight / 2 + 5) {
                grabbed = true
                offset = mouse.y - fader.knobCentreY
            } else {
                mouse.accepted = false
            }
        }
        onPositionChanged: {
            if (grabbed) {
                var r = fader.positionAt(mouse.y - offset)
                if (!fader.driver || r !== fader.driver.value)
                    fader.write(r)
            }
        }
        onReleased: grabbed = false
        onCanceled: grabbed = false
    }

    Connections {
        target: fader.masterControl
        ignoreUnknownSignals: true
        function onMasterRealChanged(v) {
            if (fader.visible && fader.driver && fader.driver.value !== v)
                fader.driver.value = v
        }
    }

    Menu {
        id: menu
        width: 120
        MenuItem {
            text: "Set to 0dB"
            onTriggered: {
                if (fader.driver) {
                    fader.driver.networkValue = 0x8000
                    if (fader.masterControl && fader.masterControl.masterActive)
                        fader.masterControl.setRealValue(fader.driver.value)
                }
                if (fader.parent) fader.parent.forceActiveFocus()
                fader.valueEdited()
            }
        }
        MenuItem {
            text: "Set to -Inf"
            onTriggered: {
                if (fader.driver) {
                    fader.driver.value = 0
                    if (fader.masterControl && fader.masterControl.masterActive)
                        fader.masterControl.setRealValue(0)
                }
                if (fader.parent) fader.parent.forceActiveFocus()
                fader.valueEdited()
            }
        }
    }
}
