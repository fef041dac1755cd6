import QtQuick 2.15

// A graphic-equaliser band fader: a knob over a slot, linear over the control's height.
Item {
    id: fader
    width: 22; height: 150
    property var driver: null
    readonly property real knobSize: 22
    readonly property real value: driver ? driver.value : 0
    readonly property real knobCentreY: (1 - value) * height
    property alias knob: knob
    signal valueEdited()

    Image {
        width: fader.width
        height: fader.height + fader.knobSize
        y: -fader.knobSize / 2
        source: "qrc:/FaderScale.png"
    }
    Image {
        id: knob
        width: fader.knobSize; height: fader.knobSize
        x: (fader.width - width) / 2
        y: fader.knobCentreY - height / 2
        source: "qrc:/FaderKnob.png"
    }
    MouseArea {
        anchors.fill: parent
        anchors.topMargin: -fader.knobSize / 2; anchors.bottomMargin: -fader.knobSize / 2
        property bool grabbed: false
        property real offset: 0
        onPressed: {
            var y = mouse.y - fader.knobSize / 2
            if (Math.abs(y - fader.knobCentreY) <= fader.knobSize / 2 + 5) {
                grabbed = true
                offset = y - fader.knobCentreY
            } else {
                mouse.accepted = false
            }
        }
        onPositionChanged: {
            if (!grabbed || !fader.driver || fader.height <= 0) return
            var y = mouse.y - fader.knobSize / 2 - offset
            fader.driver.value = Math.max(0, Math.min(1, 1 - y / fader.height))
            fader.valueEdited()
        }
        onReleased: grabbed = false
        onCanceled: grabbed = false
    }
}
