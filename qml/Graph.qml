import QtQuick 2.15
import "qrc:/Gains.js" as Gains

// The background of the dynamics response graphs: a dark gradient with an optional dB scale
// (minor lines, the 0 dB major line and labels on both axes).
Rectangle {
    id: graph

    property bool overview: false
    property real minGraphdB: Gains.MINUS_72_DB
    property real maxGraphdB: Gains.PLUS_20_DB
    readonly property real range: maxGraphdB - minGraphdB
    property bool drawScale: false
    property color minorScaleLine: "gray"
    property color majorScaleLine: "white"
    property var xAxisScaleLabels: [{ text: "-60", dB: -60 }, { text: "-40", dB: -40 },
                                    { text: "-20", dB: -20 }, { text: "0", dB: 0 }]
    property var yAxisScaleLabels: xAxisScaleLabels
    property var minorScaleLines: [-60, -40, -20]
    property var majorScaleLines: [0]
    property int scaleFontPixelSize: 10
    readonly property real scaleMargin: 1.5 * scaleFontPixelSize
    property bool bypassed: false
    property bool enableDragHandle: false
    property bool drawDragHandle: false
    property real roundedCornerRadiusAllowance: 0.293 * radius
    // Graphs built on this one draw their curves in onGraphPaint, on the scale's canvas.
    signal graphPaint(var context)

    // Fraction of the range at which a level (dB) sits; 0 for an empty range.
    function fractionOf(dB) { return range !== 0 ? (dB * 256 - minGraphdB) / range : 0 }
    function xPosition(dB) { return fractionOf(dB) * width }
    function yPosition(dB) { return (1 - fractionOf(dB)) * height }

    gradient: Gradient {
        GradientStop { position: 0.0; color: graph.overview ? "black" : "#282828" }
        GradientStop { position: 1.0; color: "black" }
    }
    // Smoothed through a multisampled layer where the scene is drawn on the graphics card; the
    // software scene graph does not draw a layer again when a canvas inside it repaints, so
    // there the graph is drawn directly.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    onWidthChanged: scale.requestPaint()
    onHeightChanged: scale.requestPaint()
    onVisibleChanged: if (visible) scale.requestPaint()
    onDrawScaleChanged: scale.requestPaint()

    Canvas {
        id: scale
        anchors.fill: parent
        visible: graph.drawScale
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (!graph.drawScale)
                return
            ctx.lineWidth = 1
            var sets = [[graph.minorScaleLines, graph.minorScaleLine], [graph.majorScaleLines, graph.majorScaleLine]]
            for (var s = 0; s < sets.length; ++s) {
                ctx.strokeStyle = sets[s][1]
                ctx.beginPath()
                for (var i = 0; i < sets[s][0].length; ++i) {
                    var v = sets[s][0][i]
                    var y = Math.round(graph.yPosition(v)) + 0.5
                    ctx.moveTo(graph.scaleMargin, y)
                    ctx.lineTo(width, y)
                    var x = Math.round(graph.xPosition(v)) + 0.5
                    ctx.moveTo(x, 0)
                    ctx.lineTo(x, height - graph.scaleMargin)
                }
                ctx.stroke()
            }
            graph.graphPaint(ctx)
        }
    }

    Repeater {
        id: xLabels
        model: graph.drawScale ? graph.xAxisScaleLabels : []
        Text {
            readonly property real fraction: graph.fractionOf(modelData.dB)
            x: fraction * (graph.width - width / 2)
            y: graph.height - graph.scaleMargin
            height: graph.scaleMargin
            verticalAlignment: Text.AlignVCenter
            text: modelData.text
            color: "white"
            font.family: "Arial"
            font.pixelSize: graph.scaleFontPixelSize
        }
    }
    Repeater {
        id: yLabels
        model: graph.drawScale ? graph.yAxisScaleLabels : []
        Text {
            width: graph.scaleMargin
            y: graph.yPosition(modelData.dB) - height / 2
            // A label that would reach into the row of the x axis's labels (the bottom-left
            // corner) is left out: the x axis's label there reads the same.
            visible: graph.xAxisScaleLabels.length === 0 || y + height <= graph.height - graph.scaleMargin
            horizontalAlignment: Text.AlignHCenter
            text: modelData.text
            color: "white"
            font.family: "Arial"
            font.pixelSize: graph.scaleFontPixelSize
        }
    }
}
