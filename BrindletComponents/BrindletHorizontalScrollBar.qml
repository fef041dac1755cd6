import QtQuick 2.15

// A horizontal scroll bar: a rail and a round-ended handle dragged between from and to.
Item {
    id: bar
    width: 200; height: 24
    opacity: enabled ? 1 : 0.3

    signal moved()
    signal clickedLeft()
    signal clickedRight()

    property real from: 0
    property real to: 1
    property real value: 0
    property bool mustPressHandle: true
    readonly property real handleLength: 35
    readonly property bool dragging: mouseArea.dragging
    readonly property real travel: width - handleLength
    readonly property real handlePosition: (to !== from) ? (value - from) / (to - from) * travel : 0

    function setFromPosition(centre) {
        var v = travel > 0 ? (centre - handleLength / 2) / travel : 0
        v = Math.max(0, Math.min(1, v))
        var nv = v * (to - from) + from
        if (nv !== value) {
            value = nv
            moved()
        }
    }

    Rectangle {
        height: 5
        anchors.verticalCenter: parent.verticalCenter
        x: bar.handleLength / 8
        width: Math.max(0, bar.width - bar.handleLength / 4)
        color: BrindletEnums.tintDark
    }
    Rectangle {
        width: bar.handleLength; height: 20
        radius: 10
        anchors.verticalCenter: parent.verticalCenter
        x: bar.handlePosition
        color: "black"
        border.width: 3
        border.color: BrindletEnums.tintMid
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        property bool dragging: false
        property real offset: 0
        onPressed: {
            var centre = bar.handlePosition + bar.handleLength / 2
            if (!bar.mustPressHandle || Math.abs(mouse.x - centre) <= bar.handleLength / 2) {
                dragging = true
                offset = bar.mustPressHandle ? mouse.x - centre : 0
            }
        }
        onPositionChanged: if (dragging) bar.setFromPosition(mouse.x - offset)
        onReleased: {
            if (dragging) {
                dragging = false
            } else if (mouse.x < bar.handlePosition) {
                bar.clickedLeft()
            } else {
                bar.clickedRight()
            }
        }
        onCanceled: dragging = false
        onWheel: {
            if (wheel.angleDelta.x !== 0)
                bar.setFromPosition(bar.handlePosition + bar.handleLength / 2 - wheel.angleDelta.x / 10)
            if (wheel.angleDelta.y !== 0)
                bar.setFromPosition(bar.handlePosition + bar.handleLength / 2 - wheel.angleDelta.y / 10)
        }
    }
}
