import QtQuick 2.15
import Brindlet 1.0
import BrindletComponents 1.0
import "qrc:/qml"

// The compressor graph: output level against input level from -46 dB to +20 dB with the
// transfer curve, and (unless an overview) handles that drag the threshold (green), the
// make-up gain (red, on the left edge) and the ratio (cyan).
Item {
    id: root
    objectName: "compressorGraph"

    property var backend: null
    property bool overview: false
    property bool drawScale: !overview
    property alias maxGraphdB: graph.maxGraphdB
    property alias minGraphdB: graph.minGraphdB

    readonly property var thresholdDriver: backend ? backend.thresholdDriver : null
    readonly property var gainDriver: backend ? backend.gainDriver : null
    readonly property var ratioDriver: backend ? backend.ratioDriver : null
    readonly property bool bypassed: !!backend && !!backend.bypassDriver && !!backend.bypassDriver.value
    readonly property bool softKnee: !!backend && !!backend.softKneeDriver && !!backend.softKneeDriver.value
    readonly property real thresholdGain: thresholdDriver ? thresholdDriver.networkValue - 0x8000 : 0
    readonly property real makeUpGainWord: gainDriver ? gainDriver.networkValue - 0x8000 : 0
    readonly property alias curveItem: curveBackend
    // 0 none, 1 threshold, 2 gain, 3 ratio.
    property int dragging: 0

    Graph {
        id: graph
        objectName: "compressorGraphArea"
        readonly property real side: Math.min(root.width, root.height)
        width: root.overview ? root.width : side
        height: root.overview ? root.height : side
        anchors.centerIn: parent
        overview: root.overview
        drawScale: root.drawScale
        maxGraphdB: 20 * 256
        minGraphdB: -46 * 256
        bypassed: root.bypassed
        xAxisScaleLabels: [{ text: "-40", dB: -40 }, { text: "-30", dB: -30 }, { text: "-20", dB: -20 },
                           { text: "-10", dB: -10 }, { text: "0", dB: 0 }, { text: "10", dB: 10 }]
        minorScaleLines: [-40, -30, -20, -10, 10]
        majorScaleLines: [0]

        readonly property real thresholdPixelPos: range > 0 ? (root.thresholdGain - minGraphdB) / range * width : 0
        readonly property real gainPixelHeight: range > 0 ? root.makeUpGainWord / range * height : 0

        CompQmlBackEnd {
            id: curveBackend
            anchors.fill: parent
            numberOfPoints: Math.round(width)
            makeUpGain: root.makeUpGainWord / 256
            ratio: root.ratioDriver ? root.ratioDriver.networkValue : 0
            threshold: root.thresholdGain / 256
            softKnee: root.softKnee
            type: root.backend && root.backend.typeDriver ? root.backend.typeDriver.value : 0
        }
        CompGraphShape {
            anchors.fill: parent
            path: curveBackend.yPixelCoords
            bypassed: root.bypassed
            makeUpGain: -root.makeUpGainWord / (66 * 256)
        }
        Rectangle {
            anchors.fill: parent
            visible: !root.overview
            color: "transparent"
            border.color: "white"
            border.width: 1
        }

        // The threshold marker on the left edge.
        Canvas {
            visible: !root.overview
            x: 0
            y: graph.height - graph.thresholdPixelPos - 6
            width: 10
            height: 12
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = "yellow"
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(10, 6)
                ctx.lineTo(0, 12)
                ctx.closePath()
                ctx.fill()
            }
        }

        component Handle: Rectangle {
            property color borderColour
            property color fillColour
            property color draggedColour
            property bool dragged: false
            width: 20
            height: 20
            radius: 10
            visible: !root.overview
            border.width: 2
            border.color: root.bypassed ? "#99808080" : borderColour
            color: root.bypassed ? (dragged ? "#80808080" : "transparent") : (dragged ? draggedColour : fillColour)
        }
        Handle {
            id: thresholdHandle
            objectName: "compressorThresholdHandle"
            x: graph.thresholdPixelPos - 10
            y: graph.height - graph.thresholdPixelPos - 10
            borderColour: "#00ff00"; fillColour: "#6000ff00"; draggedColour: "#a000ff00"
            dragged: root.dragging === 1
        }
        Handle {
            id: gainHandle
            objectName: "compressorGainHandle"
            x: 0
            y: Math.max(0, Math.min(graph.height - height, graph.height - graph.gainPixelHeight - height))
            borderColour: "#ff0000"; fillColour: "#60ff0000"; draggedColour: "#a0ff0000"
            dragged: root.dragging === 2
        }
        Handle {
            id: ratioHandle
            objectName: "compressorRatioHandle"
            x: curveBackend.ratioDragPoint.x - 10
            y: curveBackend.ratioDragPoint.y - 10
            borderColour: "#00ffff"; fillColour: "#6000ffff"; draggedColour: "#a000ffff"
            dragged: root.dragging === 3
        }

        MouseArea {
            id: mouse
            objectName: "compressorGraphMouse"
            anchors.fill: parent
            enabled: !root.overview && !!root.backend
            property real startY: 0
            property int startRatio: 0

            function centre(h) { return Qt.point(h.x + h.width / 2, h.y + h.height / 2) }
            function distance2(h, mx, my) { var c = centre(h); return (c.x - mx) * (c.x - mx) + (c.y - my) * (c.y - my) }

            onPressed: {
                var t = distance2(thresholdHandle, mouse.x, mouse.y)
                var g = distance2(gainHandle, mouse.x, mouse.y)
                var r = distance2(ratioHandle, mouse.x, mouse.y)
                var hitT = t <= 225, hitG = g <= 225, hitR = r <= 225
                // Without a soft knee the ratio handle close right of the threshold one is left alone.
                if (!root.softKnee && Math.abs(centre(thresholdHandle).x - centre(ratioHandle).x) <= 10)
                    hitR = false
                var choice = 0
                if (hitT && hitG)
                    choice = (t <= 10 && g <= 10) ? 1 : (t <= g ? 1 : 2)
                else if (hitT && hitR)
                    choice = r < t ? 3 : 1
                else if (hitT)
                    choice = 1
                else if (hitG)
                    choice = 2
                else if (hitR)
                    choice = 3
                root.dragging = choice
                startY = mouse.y
                startRatio = root.ratioDriver ? root.ratioDriver.networkValue : 0
            }
            onPositionChanged: {
                var range = graph.range
                if (root.dragging === 1 && root.thresholdDriver) {
                    var x = Math.max(0, Math.min(graph.width, mouse.x))
                    root.thresholdDriver.valueUWORD = Math.round(0x8000 + (x / graph.width * range + graph.minGraphdB))
                } else if (root.dragging === 2 && root.gainDriver) {
                    var bottom = Math.max(0, Math.min(graph.height, mouse.y + 10))
                    root.gainDriver.valueUWORD = Math.round(0x8000 + (graph.height - bottom) * range / graph.height)
                } else if (root.dragging === 3 && root.ratioDriver) {
                    if (!root.softKnee) {
                        root.backend.setRatio((graph.height - mouse.y) - graph.thresholdPixelPos,
                                              curveBackend.ratioDragPoint.x - graph.thresholdPixelPos)
                    } else {
                        var max = root.ratioDriver.max
                        var index = Math.round(startRatio + (mouse.y - startY) * max / 100)
                        root.ratioDriver.valueUWORD = Math.max(0, Math.min(max, index))
                    }
                }
            }
            onReleased: root.dragging = 0
            onCanceled: root.dragging = 0
        }
    }
}
