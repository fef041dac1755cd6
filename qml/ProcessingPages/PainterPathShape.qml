import QtQuick 2.15

// One painter path of a backend (a QPainterPathWrapper) filled and/or stroked. The path is drawn
// through the painter-path element of the module "Brindlet" in a Qt Quick Shape; until that
// element is there, the same corner points are drawn on a canvas.
Item {
    id: shape
    property var source: null
    property color fillColor: "transparent"
    property color strokeColor: "transparent"
    property real strokeWidth: 2
    // Close the fill along the bottom edge to the bottom-right corner (read once, when made).
    property bool closeToBottomRight: false
    readonly property bool usesPathElement: _shape !== null
    property var _shape: null
    // A path may run outside the item (a history's levels below its floor): it is cut at the edges.
    clip: true

    Component.onCompleted: {
        try {
            _shape = Qt.createQmlObject(
                'import QtQuick 2.15; import QtQuick.Shapes 1.15; import Brindlet 1.0\n' +
                'GraphShape { anchors.fill: parent\n' +
                '  property var source: null; property color fill: "transparent"; property color stroke: "transparent"\n' +
                '  property real lineWidth: 2\n' +
                '  ShapePath { fillColor: fill; strokeColor: stroke; strokeWidth: stroke.a > 0 ? lineWidth : -1\n' +
                '    PathPainterPath { path: source }\n' +
                (closeToBottomRight ? '    PathLine { x: width; y: height }\n' : '') +
                '  } }', shape, "PainterPathShape")
            _shape.source = Qt.binding(function() { return shape.source })
            _shape.fill = Qt.binding(function() { return shape.fillColor })
            _shape.stroke = Qt.binding(function() { return shape.strokeColor })
            _shape.lineWidth = Qt.binding(function() { return shape.strokeWidth })
        } catch (e) {
            _shape = null
        }
    }

    onSourceChanged: canvas.requestPaint()
    onFillColorChanged: canvas.requestPaint()
    onStrokeColorChanged: canvas.requestPaint()
    onWidthChanged: canvas.requestPaint()
    onHeightChanged: canvas.requestPaint()

    Connections {
        target: shape._shape ? null : shape.source
        ignoreUnknownSignals: true
        function onPathChanged() { canvas.requestPaint() }
        function onPainterPathChanged() { canvas.requestPaint() }
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        visible: !shape._shape
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (shape._shape || !shape.source || typeof shape.source.polygons !== "function")
                return
            var polygons = shape.source.polygons()
            ctx.beginPath()
            for (var p = 0; p < polygons.length; ++p) {
                var points = polygons[p]
                for (var i = 0; i < points.length; ++i) {
                    if (i === 0)
                        ctx.moveTo(points[i].x, points[i].y)
                    else
                        ctx.lineTo(points[i].x, points[i].y)
                }
            }
            if (shape.fillColor.a > 0) {
                ctx.save()
                if (shape.closeToBottomRight)
                    ctx.lineTo(width, height)
                ctx.fillStyle = shape.fillColor
                ctx.fill()
                ctx.restore()
            }
            if (shape.strokeColor.a > 0) {
                ctx.beginPath()
                for (var q = 0; q < polygons.length; ++q) {
                    var line = polygons[q]
                    for (var j = 0; j < line.length; ++j) {
                        if (j === 0)
                            ctx.moveTo(line[j].x, line[j].y)
                        else
                            ctx.lineTo(line[j].x, line[j].y)
                    }
                }
                ctx.lineWidth = shape.strokeWidth
                ctx.strokeStyle = shape.strokeColor
                ctx.lineJoin = "round"
                ctx.stroke()
            }
        }
    }
}
