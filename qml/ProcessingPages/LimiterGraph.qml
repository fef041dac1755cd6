import QtQuick 2.15
import Brindlet 1.0
import BrindletComponents 1.0
import "qrc:/qml"

// The limiter graph from -22 dB to +20 dB on both axes with the transfer line and (unless an
// overview) a green threshold handle on the 45-degree line, dragged across only.
Graph {
    id: graph
    objectName: "limiterGraph"

    property var backend: null
    readonly property var thresholdDriver: backend ? backend.thresholdDriver : null
    readonly property real thresholdGain: thresholdDriver ? thresholdDriver.networkValue - 0x8000 : 0
    readonly property real thresholdX: range > 0 ? (thresholdGain - minGraphdB) / range * width : 0
    readonly property real minX: thresholdDriver && range > 0 ? (thresholdDriver.min - 0x8000 - minGraphdB) / range * width : 0
    readonly property real maxX: thresholdDriver && range > 0 ? (thresholdDriver.max - 0x8000 - minGraphdB) / range * width : width
    property bool dragging: false

    minGraphdB: -22 * 256
    maxGraphdB: 20 * 256
    drawScale: !overview
    bypassed: !!backend && !!backend.bypassDriver && !!backend.bypassDriver.value
    xAxisScaleLabels: [{ text: "-20", dB: -20 }, { text: "-10", dB: -10 }, { text: "0", dB: 0 }, { text: "10", dB: 10 }]
    minorScaleLines: [-20, -10, 10]

    LimiterQmlBackEnd {
        id: lineBackend
        anchors.fill: parent
        numberOfPoints: Math.round(width)
        threshold: graph.thresholdGain / 256
    }
    LimiterGraphShape {
        anchors.fill: parent
        path: lineBackend.yPixelCoords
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
        y: graph.height - graph.thresholdX - 1
        width: 8
        height: 3
        color: "yellow"
    }
    Rectangle {
        id: handle
        objectName: "limiterThresholdHandle"
        visible: !graph.overview
        x: graph.thresholdX - 10
        y: graph.height - graph.thresholdX - 10
        width: 20; height: 20; radius: 10
        border.width: 2
        border.color: graph.bypassed ? "#99808080" : "#00ff00"
        color: graph.bypassed ? (graph.dragging ? "#80808080" : "transparent") : (graph.dragging ? "#a000ff00" : "#6000ff00")
    }
    MouseArea {
        objectName: "limiterGraphMouse"
        anchors.fill: parent
        enabled: !graph.overview && !!graph.thresholdDriver
        onPressed: {
            var dx = mouse.x - (handle.x + 10), dy = mouse.y - (handle.y + 10)
            graph.dragging = dx * dx + dy * dy <= 225
        }
        onPositionChanged: {
            if (!graph.dragging)
                return
            var x = Math.max(graph.minX, Math.min(graph.maxX, mouse.x))
            graph.thresholdDriver.valueUWORD = Math.round(0x8000 + graph.minGraphdB + x / width * graph.range)
        }
        onReleased: graph.dragging = false
        onCanceled: graph.dragging = false
    }
}
