import QtQuick 2.15

// A vertical scroll bar: a rail and a round-ended handle dragged between from and to.
Item {
    id: bar
    width: 24; height: 200
    opacity: enabled ? 1 : 0.3

    signal moved()
    signal clickedAbove()
    signal clickedBelow()

    property real from: 0
    property real to: 1
    property real value: 0
    property real valueSource: 0
    property bool mustPressHandle: true
    readonly property real handleLength: 35
    readonly property bool dragging: mouseArea.dragging
    readonly property real travel: height - handleLength
    readonly property real handlePosition: (to !== from) ? (value - from) / (to - from) * travel : 0

    onValueSourceChanged: if (!dragging) value = valueSource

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
        width: 5
        anchors.horizontalCenter: parent.horizontalCenter
        y: bar.handleLength / 8
        height: Math.max(0, bar.height - bar.handleLength / 4)
        color: BrindletEnums.tintDark
    }
    Rectangle {
        id: handle
        width: 20; height: bar.handleLength
        radius: 10
        anchors.horizontalCenter: parent.horizontalCenter
        y: bar.handlePosition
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
            if (!bar.mustPressHandle || Math.abs(mouse.y - centre) <= bar.handleLength / 2) {
                dragging = true
                offset = bar.mustPressHandle ? mouse.y - centre : 0
            }
        }
        onPositionChanged: if (dragging) bar.setFromPosition(mouse.y - offset)
        onReleased: {
            if (dragging) {
                dragging = false
            } else if (mouse.y < bar.handlePosition) {
                bar.clickedAbove()
            } else {
                bar.clickedBelow()
            }
        }
        onCanceled: dragging = false
        onWheel: bar.setFromPosition(bar.handlePosition + bar.handleLength / 2 - wheel.angleDelta.y / 10)
    }
}
