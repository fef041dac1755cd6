import QtQuick 2.15

// A horizontal slider with a round handle on a parameter word.
Item {
    id: slider
    width: 250; height: 50
    opacity: enabled ? 1 : 0.3

    signal valueEdited()
    signal wheelDelta(real angle)

    property var driver: null
    property var masterControl: null
    property int valueType: BrindletEnums.Raw
    property int clampMinUWORD: -1
    property int clampMaxUWORD: -1
    property real barHeightRatio: 0.1
    property real pillHeightRatio: 0.8
    property bool pillBorder: false
    // The range and value without a driver.
    property int ownFrom: 0
    property int ownTo: 65535
    property int ownValue: 0

    readonly property int from: driver ? driver.min : ownFrom
    readonly property int to: driver ? driver.max : ownTo
    readonly property bool zeroAtMin: (driver && driver.zeroAtMin !== undefined) ? !!driver.zeroAtMin : false
    readonly property real value: driver ? Math.max(driver.min, driver.networkValue) : Math.max(ownFrom, ownValue)
    readonly property real diameter: pillHeightRatio * height
    readonly property real handleX: (to !== from) ? Math.max(0, Math.min(1, (value - from) / (to - from))) * (width - diameter) : 0
    readonly property real handleCentre: handleX + diameter / 2
    readonly property bool masterActive: masterControl ? !!masterControl.masterActive : false
    readonly property bool isBalance: valueType === BrindletEnums.Balance
    readonly property real balanceCentre: (to !== from) ? Math.max(0, Math.min(1, (37 - from) / (to - from))) * (width - diameter) + diameter / 2 : diameter / 2
    property alias handle: handle
    property alias hovered: mouseArea.containsMouse

    // The word for a point of the slider.
    function wordAt(x) {
        var span = width - diameter
        var v = span > 0 ? (x - diameter / 2) / span : 0
        v = Math.max(0, Math.min(1, v))
        var word = v * (to - from) + from
        var step = BrindletEnums.sliderStep(valueType)
        if (v > 0 && v < 1 && step > 0) {
            var origin = (valueType === BrindletEnums.Gain || valueType === BrindletEnums.GainWholedB) ? 32768 : 0
            word = origin + Math.round((word - origin) / step) * step
            word = Math.max(from, Math.min(to, word))
        }
        word = Math.round(word)
        if (clampMinUWORD >= 0) word = Math.max(clampMinUWORD, word)
        if (clampMaxUWORD >= 0) word = Math.min(clampMaxUWORD, word)
        return word
    }

    function setWord(word) {
        if (zeroAtMin && word === from)
            word = 0
        if (driver) {
            if (driver.networkValue === word)
                return
            driver.networkValue = word
            if (masterActive)
                masterControl.setRealValue(word)
        } else {
            if (ownValue === word)
                return
            ownValue = word
        }
        valueEdited()
    }

    Rectangle {
        objectName: "rail"
        readonly property real h: slider.barHeightRatio * slider.height
        x: slider.handleCentre
        width: Math.max(0, slider.width - x)
        height: h; radius: h / 2
        anchors.verticalCenter: parent.verticalCenter
        color: "grey"
    }
    Rectangle {
        objectName: "highlight"
        readonly property real h: slider.barHeightRatio * slider.height
        x: slider.isBalance ? Math.min(slider.balanceCentre, slider.handleCentre) : 0
        width: slider.isBalance ? Math.abs(slider.handleCentre - slider.balanceCentre) : slider.handleCentre
        height: h; radius: h / 2
        anchors.verticalCenter: parent.verticalCenter
        color: "white"
    }
    Rectangle {
        objectName: "centreTick"
        visible: slider.isBalance
        width: Math.max(2, 0.07 * slider.height)
        height: slider.height
        x: slider.balanceCentre - width / 2
        color: "grey"
    }
    Rectangle {
        id: handle
        width: slider.diameter; height: slider.diameter
        radius: width / 2
        x: slider.handleX
        anchors.verticalCenter: parent.verticalCenter
        color: slider.masterActive ? "red" : "white"
        border.width: slider.pillBorder ? 1 : 0
        border.color: "black"
    }

    onHoveredChanged: if (masterControl) masterControl.childHoveredChanged(hovered)

    Connections {
        target: slider.masterControl
        ignoreUnknownSignals: true
        function onMasterRealChanged(v) {
            if (slider.visible && slider.driver && slider.driver.networkValue !== v)
                slider.driver.networkValue = v
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: {
            if (mouse.button === Qt.RightButton)
                slider.setWord(37)
            else
                slider.setWord(slider.wordAt(mouse.x))
        }
        onPositionChanged: if (pressed && (pressedButtons & Qt.LeftButton)) slider.setWord(slider.wordAt(mouse.x))
        onWheel: slider.wheelDelta(wheel.angleDelta.y)
    }
}
