import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

// The gate (or ducker) graph from -72 dB to +20 dB on both axes, and (unless an overview) a
// yellow handle on the threshold point that drags the threshold across and a red one below it
// that drags the depth down.
Graph {
    id: graph
    objectName: "gateDuckerGraph"

    property var backend: null
    readonly property var thresholdDriver: backend ? backend.thresholdDriver : null
    readonly property var depthDriver: backend ? backend.depthDriver : null
    readonly property bool isGate: !backend || !backend.typeDriver || backend.typeDriver.value === 0
    readonly property real threshold: thresholdDriver && range > 0
                                      ? Math.max(0, Math.min(1, (thresholdDriver.networkValue - 0x8000 - minGraphdB) / range)) : 0.5
    readonly property real depth: depthDriver && range > 0 ? depthDriver.value * depthDriver.range / range : 0
    // 0 none, 1 threshold, 2 depth.
    property int dragging: 0

    minGraphdB: -72 * 256
    maxGraphdB: 20 * 256
    drawScale: !overview
    bypassed: !!backend && !!backend.bypassDriver && !!backend.bypassDriver.value
    xAxisScaleLabels: [{ text: "-60", dB: -60 }, { text: "-40", dB: -40 }, { text: "-20", dB: -20 },
                       { text: "0", dB: 0 }]
    minorScaleLines: [-60, -40, -20]

    GateDuckerGraphShape {
        id: shape
        anchors.fill: parent
        threshold: graph.threshold
        depth: graph.depth
        isGate: graph.isGate
        bypassed: graph.bypassed
    }
    Rectangle {
        anchors.fill: parent
        visible: !graph.overview
        color: "transparent"
        border.color: "white"
        border.width: 1
    }
    Rectangle {
        visible: !graph.overview
        x: 0
        y: shape.thresholdYPos - 1
        width: 8
        height: 3
        color: "yellow"
    }
    component Handle: Rectangle {
        property color colour
        property bool dragged: false
        width: 20
        height: 20
        radius: 10
        visible: !graph.overview
        border.width: 2
        border.color: graph.bypassed ? "#99808080" : colour
        color: Qt.rgba(border.color.r, border.color.g, border.color.b, dragged ? 0.63 : 0.38)
    }
    Handle {
        id: thresholdHandle
        objectName: "gateThresholdHandle"
        colour: "yellow"
        x: shape.thresholdXPos - 10
        y: shape.thresholdYPos - 10
        dragged: graph.dragging === 1
    }
    Handle {
        id: depthHandle
        objectName: "gateDepthHandle"
        colour: "red"
        x: shape.thresholdXPos - 10
        y: shape.depthYPos - 10
        dragged: graph.dragging === 2
    }

    MouseArea {
        objectName: "gateGraphMouse"
        anchors.fill: parent
        enabled: !graph.overview && !!graph.backend
        function distance2(h, mx, my) {
            var cx = h.x + 10, cy = h.y + 10
            return (cx - mx) * (cx - mx) + (cy - my) * (cy - my)
        }
        onPressed: {
            var t = distance2(thresholdHandle, mouse.x, mouse.y)
            var d = distance2(depthHandle, mouse.x, mouse.y)
            var choice = 0
            if (t <= 100 && d <= 100)
                choice = thresholdHandle.x + 10 < 10 ? 1 : 2
            else if (t <= 225 || d <= 225)
                choice = t <= d ? 1 : 2
            graph.dragging = choice
        }
        onPositionChanged: {
            if (graph.dragging === 1 && graph.thresholdDriver) {
                var x = Math.max(0, Math.min(width, mouse.x))
                graph.thresholdDriver.valueUWORD = Math.round(0x8000 + graph.minGraphdB + x / width * graph.range)
            } else if (graph.dragging === 2 && graph.depthDriver && graph.depthDriver.range > 0) {
                var dy = Math.max(0, mouse.y - shape.thresholdYPos)
                graph.depthDriver.value = Math.max(0, Math.min(1, dy / height * graph.range / graph.depthDriver.range))
            }
        }
        onReleased: graph.dragging = 0
        onCanceled: graph.dragging = 0
    }
}
