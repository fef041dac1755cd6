import QtQuick 2.15

// A touch fader on a driver with `value` (0..1) and `setValue(float)`. Moving the finger across
// the fader damps the movement along it (fine control); a press held for 250 ms makes the next
// movement respond at once; two presses without movement within 500 ms emit doubleClicked.
Item {
    id: fader

    property bool horizontal: false
    property real maxPosition: 0
    property real minPosition: horizontal ? faderBackground.width - faderKnob.width
                                          : faderBackground.height - faderKnob.height
    property real totalRange: minPosition - maxPosition
    property real sliderPixelPosition: horizontal ? minPosition - (1 - _value) * totalRange
                                                  : minPosition - _value * totalRange
    property bool moved: false
    property real faderYThreshold: 0
    property real faderXYThresholdRatio: 1.0
    property var driver: holder
    property alias faderKnob: faderKnob
    property alias faderBackground: faderBackground
    property alias touchArea: touchArea
    property alias glow: glow
    property bool glowOnTouch: false
    property bool tftConnectable: false
    property bool externalCancel: false

    signal doubleClicked()

    readonly property real _value: driver && driver.value !== undefined ? driver.value : 0
    property real dampingFactor: 1

    // Press state.
    property real _startAlong: 0
    property real _startAcross: 0
    property real _startKnob: 0
    property int _pressCount: 0
    property real _firstPressTime: 0

    implicitWidth: 29
    implicitHeight: 218

    QtObject {
        id: holder
        property real value: 0
        function setValue(v) { value = v }
    }

    function _along(point) { return horizontal ? point.x : point.y }
    function _across(point) { return horizontal ? point.y : point.x }

    function _restart(point) {
        _startAlong = _along(point)
        _startAcross = _across(point)
        _startKnob = sliderPixelPosition
    }

    function _pressed(point) {
        if (tftConnectable) {
            if (driver && typeof driver.requestToggleExternalControl === "function")
                driver.requestToggleExternalControl()
            return
        }
        _restart(point)
        moved = false
        ++_pressCount
        dampingFactor = 1
        if (_pressCount === 1)
            _firstPressTime = Date.now()
        holdTimer.restart()
    }

    function _moved(point) {
        if (!point.pressed || tftConnectable)
            return
        if (externalCancel) {
            _restart(point)
            externalCancel = false
        }
        var dAlong = _along(point) - _startAlong
        var dAcross = _across(point) - _startAcross
        if (!moved) {
            if (!(Math.abs(dAlong) > faderYThreshold && Math.abs(dAlong) > faderXYThresholdRatio * Math.abs(dAcross)))
                return
            moved = true
        }
        _pressCount = 0
        var acrossSize = horizontal ? touchArea.height : touchArea.width
        dampingFactor = acrossSize > 0 ? Math.exp(-Math.abs(dAcross) / acrossSize) : 1
        var damped = dAlong * dampingFactor
        if (Math.abs(damped) <= 1)
            return
        _startAlong = _along(point)
        var position = Math.min(minPosition, Math.max(maxPosition, _startKnob + damped))
        if (totalRange > 0 && driver) {
            var v = (minPosition - position) / totalRange
            driver.setValue(horizontal ? 1 - v : v)
        }
        _startKnob = sliderPixelPosition
    }

    function _released() {
        holdTimer.stop()
        moved = false
        if (_pressCount >= 2) {
            var now = Date.now()
            if (now - _firstPressTime < 500) {
                doubleClicked()
                _pressCount = 0
            } else {
                _pressCount = 1
                _firstPressTime = now
            }
        }
    }

    Timer {
        id: holdTimer
        interval: 250
        onTriggered: fader.moved = true
    }

    Image {
        id: faderBackground
        anchors.fill: parent
        source: fader.tftConnectable && fader.driver && fader.driver.displayAsConnected === true
                ? "images/FaderBackgroundOn.png" : "images/FaderBackground.png"
    }

    Image {
        id: faderKnob
        source: "images/Fader_Knob.png"
        // Scaled as the background is scaled from its own source size.
        width: faderBackground.sourceSize.width > 0 ? sourceSize.width * faderBackground.width / faderBackground.sourceSize.width : 0
        height: faderBackground.sourceSize.height > 0 ? sourceSize.height * faderBackground.height / faderBackground.sourceSize.height : 0
        x: fader.horizontal ? fader.sliderPixelPosition : (fader.width - width) / 2
        y: fader.horizontal ? (fader.height - height) / 2 : fader.sliderPixelPosition

        Rectangle {
            id: glow
            anchors.fill: parent
            color: "#ffffd000"
            visible: fader.glowOnTouch && touchPoint.pressed
            opacity: fader.dampingFactor
        }
    }

    MultiPointTouchArea {
        id: touchArea
        anchors.fill: faderBackground
        maximumTouchPoints: 1
        touchPoints: [ TouchPoint { id: touchPoint } ]
        onPressed: fader._pressed(touchPoint)
        onUpdated: fader._moved(touchPoint)
        onReleased: fader._released()
        onCanceled: fader._released()
    }
}
