import QtQuick 2.15
import "qrc:/qml"

// A gate's transfer curve: input above the threshold passes unchanged; below it the output
// is attenuated by the gate's range (dB, positive).
Graph {
    id: graph
    property real thresholdDb: -40
    property real rangeDb: 40
    property color curveColour: bypassed ? "grey" : "#e08000"
    readonly property real minDb: minGraphdB / 256
    readonly property real maxDb: maxGraphdB / 256
    drawScale: true

    function outputFor(inputDb) { return inputDb >= thresholdDb ? inputDb : inputDb - rangeDb }

    onThresholdDbChanged: graph.children[0].requestPaint()
    onRangeDbChanged: graph.children[0].requestPaint()
    onCurveColourChanged: graph.children[0].requestPaint()

    onGraphPaint: {
        context.strokeStyle = graph.curveColour
        context.lineWidth = 2
        context.beginPath()
        context.moveTo(xPosition(minDb), yPosition(outputFor(minDb)))
        context.lineTo(xPosition(thresholdDb), yPosition(thresholdDb - rangeDb))
        context.lineTo(xPosition(thresholdDb), yPosition(thresholdDb))
        context.lineTo(xPosition(maxDb), yPosition(maxDb))
        context.stroke()
    }
}
