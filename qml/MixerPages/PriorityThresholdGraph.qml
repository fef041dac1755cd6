// The ducker curve of one priority input, from -100 dB to +20 dB on both axes: the input's
// level across, what is left of the zone's other sources up. Below the threshold nothing is
// ducked; above it the others drop by the depth. Unless drawn as an overview, a yellow handle
// on the threshold point drags the threshold across, a red one below it drags the depth down.
import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Graph {
    id: graph
    objectName: "priorityThresholdGraph"

    // The input backend (its threshold and depth drivers).
    property var channel: null
    readonly property var thresholdDriver: channel ? channel.priorityThresholdDriver : null
    readonly property var depthDriver: channel ? channel.priorityDepthDriver : null
    // Gain words: 0x8000 + 256 x dB.
    readonly property real thresholddB: thresholdDriver ? (thresholdDriver.networkValue - 32768) / 256 : -40
    readonly property real depthdB: depthDriver ? Math.max(0, (depthDriver.networkValue - 32768) / 256) : 0
    readonly property real thresholdX: xPosition(thresholddB)
    readonly property real thresholdY: yPosition(thresholddB)
    readonly property real depthY: Math.min(height, thresholdY + depthdB * 256 / range * height)
    // 0 none, 1 threshold, 2 depth.
    property int selectedHandle: 0

    minGraphdB: -100 * 256
    maxGraphdB: 20 * 256
    drawScale: !overview
    xAxisScaleLabels: [{ text: "-80", dB: -80 }, { text: "-60", dB: -60 }, { text: "-40", dB: -40 },
                       { text: "-20", dB: -20 }, { text: "0", dB: 0 }]
    minorScaleLines: [-80, -60, -40, -20]

    onThresholdXChanged: curve.requestPaint()
    onDepthYChanged: curve.requestPaint()
    onWidthChanged: curve.requestPaint()
    onHeightChanged: curve.requestPaint()

    // The threshold word at a handle position, kept within the driver's range.
    function thresholdWordAt(x) {
        var word = minGraphdB + Math.max(0, Math.min(1, x / width)) * range + 32768
        if (thresholdDriver)
            word = Math.max(thresholdDriver.min, Math.min(thresholdDriver.max, word))
        return Math.round(word)
    }
    // The depth driver's position for a handle dy below the threshold point.
    function depthPositionAt(dy) {
        if (!depthDriver || depthDriver.range <= 0)
            return 0
        return Math.max(0, Math.min(1, (dy / height) * range / depthDriver.range))
    }

    Canvas {
        id: curve
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = BrindletEnums.tintBright
            ctx.lineWidth = 2
            ctx.beginPath()
            ctx.moveTo(0, height)
            ctx.lineTo(graph.thresholdX, graph.thresholdY)
            ctx.lineTo(graph.thresholdX, graph.depthY)
            ctx.lineTo(width, graph.depthY - (width - graph.thresholdX) * height / width)
            ctx.stroke()
        }
    }

    // The threshold marker on the left edge.
    Rectangle {
        visible: !graph.overview
        x: 0
        y: graph.thresholdY - 1
        width: 8
        height: 3
        color: "yellow"
    }

    Rectangle {
        id: thresholdHandle
        objectName: "priorityThresholdHandle"
        visible: !graph.overview
        width: 14
        height: 14
        radius: 7
        x: graph.thresholdX - width / 2
        y: graph.thresholdY - height / 2
        color: graph.selectedHandle === 1 ? "#ffff80" : "yellow"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            onPressed: graph.selectedHandle = graph.selectedHandle === 1 ? 0 : 1
            onReleased: graph.selectedHandle = 0
            onPositionChanged: {
                if (!pressed || !graph.thresholdDriver)
                    return
                var p = mapToItem(graph, mouse.x, mouse.y)
                graph.thresholdDriver.networkValue = graph.thresholdWordAt(p.x)
            }
        }
    }

    Rectangle {
        id: depthHandle
        objectName: "priorityDepthHandle"
        visible: !graph.overview
        width: 14
        height: 14
        radius: 7
        x: graph.thresholdX - width / 2
        y: graph.depthY - height / 2
        color: graph.selectedHandle === 2 ? "#ff8080" : "red"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            onPressed: graph.selectedHandle = graph.selectedHandle === 2 ? 0 : 2
            onReleased: graph.selectedHandle = 0
            onPositionChanged: {
                if (!pressed || !graph.depthDriver)
                    return
                var p = mapToItem(graph, mouse.x, mouse.y)
                graph.depthDriver.value = graph.depthPositionAt(Math.max(0, p.y - graph.thresholdY))
            }
        }
    }
}
