import QtQuick 2.15
import QtQuick.Shapes 1.15
import Brindlet 1.0

// The static curve of a gate or ducker on a square graph, as fractions of its size: the
// threshold across and the depth down. A gate follows the 45-degree line down from the top
// right to the threshold, drops by the depth and runs down-left at 45 degrees; a ducker rises
// from the bottom left to the threshold, drops by the depth and runs up-right at 45 degrees.
GraphShape {
    id: shape
    property real threshold: 0.5
    property real depth: 0
    property bool isGate: true
    property bool bypassed: false
    readonly property real thresholdXPos: threshold * width
    readonly property real thresholdYPos: height - threshold * height
    readonly property real depthYPos: thresholdYPos + depth * height
    readonly property color lineColour: bypassed ? "#e1e1e1" : "#0296CC"
    readonly property color fillColour: bypassed ? "#80e1e1e1" : "#800296CC"

    // Where the 45-degree line from the dropped point meets the bottom (gate) or right
    // (ducker) edge.
    readonly property real gateEndX: Math.max(0, thresholdXPos - (height - depthYPos))
    readonly property real gateEndY: Math.min(height, depthYPos + thresholdXPos)
    readonly property real duckerEndX: Math.min(width, thresholdXPos + depthYPos)
    readonly property real duckerEndY: Math.max(0, depthYPos - (width - thresholdXPos))


    ShapePath {
        strokeWidth: -1
        fillColor: shape.fillColour
        strokeColor: "transparent"
        startX: shape.isGate ? shape.width : 0
        startY: shape.isGate ? 0 : shape.height
        PathLine { x: shape.thresholdXPos; y: shape.thresholdYPos }
        PathLine { x: shape.thresholdXPos; y: shape.depthYPos }
        PathLine { x: shape.isGate ? shape.gateEndX : shape.duckerEndX; y: shape.isGate ? shape.gateEndY : shape.duckerEndY }
        PathLine { x: shape.isGate ? shape.gateEndX : shape.width; y: shape.height }
        PathLine { x: shape.width; y: shape.height }
        PathLine { x: shape.isGate ? shape.width : 0; y: shape.isGate ? 0 : shape.height }
    }
    ShapePath {
        strokeWidth: 2
        strokeColor: shape.lineColour
        fillColor: "transparent"
        joinStyle: ShapePath.RoundJoin
        startX: shape.isGate ? shape.width : 0
        startY: shape.isGate ? 0 : shape.height
        PathLine { x: shape.thresholdXPos; y: shape.thresholdYPos }
        PathLine { x: shape.thresholdXPos; y: shape.depthYPos }
        PathLine { x: shape.isGate ? shape.gateEndX : shape.duckerEndX; y: shape.isGate ? shape.gateEndY : shape.duckerEndY }
    }
}
