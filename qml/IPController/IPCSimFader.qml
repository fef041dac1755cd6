// The fader of a simulated RP8 strip on a continuous-controller driver: dragging the knob, or
// pressing the track, sets the driver's position 0..1; the knob follows the driver.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: fader
    width: 50; height: 180

    property var driver: null
    readonly property real value: driver ? driver.value : 0
    readonly property real knobHeight: 30
    readonly property real travel: height - knobHeight

    function setFromY(y) {
        if (!driver)
            return
        var v = 1 - (y - knobHeight / 2) / travel
        driver.SetValue(Math.max(0, Math.min(1, v)))
    }

    Rectangle {
        objectName: "faderTrack"
        anchors.horizontalCenter: parent.horizontalCenter
        y: fader.knobHeight / 2
        width: 6
        height: fader.travel
        radius: 3
        color: BrindletEnums.background
        border.color: BrindletEnums.stripBoxBorder
    }

    Rectangle {
        objectName: "faderKnob"
        anchors.horizontalCenter: parent.horizontalCenter
        y: (1 - fader.value) * fader.travel
        width: fader.width - 10
        height: fader.knobHeight
        radius: 3
        color: BrindletEnums.plainDim
        border.color: BrindletEnums.plainMid
        Rectangle {
            anchors.centerIn: parent
            width: parent.width - 8
            height: 2
            color: BrindletEnums.background
        }
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: fader.setFromY(mouse.y)
        onPositionChanged: if (pressed) fader.setFromY(mouse.y)
    }
}
