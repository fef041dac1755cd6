// The response of the mixers' side-chain filters: a 12 dB/octave high-pass (green) and
// low-pass (red) on a logarithmic frequency axis from 20 Hz to 20 kHz, -20 dB to +2 dB.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: graph
    color: "black"
    border.color: BrindletEnums.tintMid

    property var hpfDriver: null
    property var lpfDriver: null
    readonly property real hpf: hpfDriver ? 4 * Math.pow(2, hpfDriver.networkValue / 4608) : 20
    readonly property real lpf: lpfDriver ? 4 * Math.pow(2, lpfDriver.networkValue / 4608) : 20000
    onHpfChanged: canvas.requestPaint()
    onLpfChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        anchors.margins: 1
        function xOf(f) { return width * Math.log(f / 20) / Math.log(1000) }
        function yOf(db) { return height * (2 - db) / 22 }
        function response(f, fc, high) {
            var r = high ? f / fc : fc / f
            return 10 * Math.log(Math.pow(r, 4) / (1 + Math.pow(r, 4))) / Math.LN10
        }
        onPaint: {
            var c = getContext("2d")
            c.reset()
            c.strokeStyle = "#303030"; c.lineWidth = 1
            var grid = [100, 1000, 10000]
            for (var g = 0; g < grid.length; ++g) {
                c.beginPath(); c.moveTo(xOf(grid[g]), 0); c.lineTo(xOf(grid[g]), height); c.stroke()
            }
            for (var d = 0; d >= -20; d -= 10) {
                c.beginPath(); c.moveTo(0, yOf(d)); c.lineTo(width, yOf(d)); c.stroke()
            }
            var curves = [{ colour: "#00d200", high: true, fc: graph.hpf }, { colour: "red", high: false, fc: graph.lpf }]
            for (var k = 0; k < curves.length; ++k) {
                c.strokeStyle = curves[k].colour; c.lineWidth = 2
                c.beginPath()
                for (var i = 0; i <= 120; ++i) {
                    var f = 20 * Math.pow(1000, i / 120)
                    var y = Math.min(height, yOf(response(f, curves[k].fc, curves[k].high)))
                    if (i === 0) c.moveTo(xOf(f), y); else c.lineTo(xOf(f), y)
                }
                c.stroke()
            }
        }
    }
}
