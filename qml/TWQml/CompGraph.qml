import QtQuick 2.15
import "qrc:/qml"

// A compressor's transfer curve over the dynamics graph background: output = input below the
// threshold, threshold + (input - threshold) / ratio above it, plus the make-up gain. The drag
// handle on the threshold point moves the threshold along the input axis.
Graph {
    id: graph
    property real thresholdDb: -20
    property real ratio: 4
    property real makeUpDb: 0
    property real minThresholdDb: -60
    property real maxThresholdDb: 0
    property color curveColour: bypassed ? "grey" : "#e08000"
    // False when a driver owns the threshold and the drag is written to the driver instead.
    property bool dragWritesThreshold: true
    readonly property real minDb: minGraphdB / 256
    readonly property real maxDb: maxGraphdB / 256
    readonly property alias dragHandle: handle
    drawScale: true
    enableDragHandle: true
    drawDragHandle: true

    function outputFor(inputDb) {
        var out = inputDb <= thresholdDb || ratio <= 0 ? inputDb : thresholdDb + (inputDb - thresholdDb) / ratio
        return out + makeUpDb
    }
    function dbAtX(x) { return width > 0 ? minDb + x / width * (maxDb - minDb) : minDb }

    onThresholdDbChanged: requestRepaint()
    onRatioChanged: requestRepaint()
    onMakeUpDbChanged: requestRepaint()
    onCurveColourChanged: requestRepaint()
    function requestRepaint() { graph.children[0].requestPaint() }

    onGraphPaint: {
        context.strokeStyle = graph.curveColour
        context.lineWidth = 2
        context.beginPath()
        var steps = Math.max(2, Math.round(width))
        for (var i = 0; i <= steps; ++i) {
            var inDb = minDb + i / steps * (maxDb - minDb)
            var y = yPosition(outputFor(inDb))
            if (i === 0)
                context.moveTo(xPosition(inDb), y)
            else
                context.lineTo(xPosition(inDb), y)
        }
        context.stroke()
    }

    CompDragHandle {
        id: handle
        visible: graph.drawDragHandle
        enabled: graph.enableDragHandle && !graph.bypassed
        centreX: graph.xPosition(graph.thresholdDb)
        centreY: graph.yPosition(graph.outputFor(graph.thresholdDb))
        onDragged: if (graph.dragWritesThreshold) graph.thresholdDb = Math.max(graph.minThresholdDb, Math.min(graph.maxThresholdDb, graph.dbAtX(x)))
    }
}
