import QtQuick 2.15
import "qrc:/qml"

// A parametric EQ graph: `bands` is a list of band objects (frequency in Hz, gain in dB, q,
// and optionally bypassed), drawn on a logarithmic frequency axis (20 Hz to 20 kHz) and a gain
// axis of +/- maxGainDb, each band as a bell and the sum as one curve. Every band has a drag
// handle: a drag moves its frequency and gain, a tap selects it.
Graph {
    id: peq
    property var bands: []
    property real minFrequency: 20
    property real maxFrequency: 20000
    property real maxGainDb: 18
    property int selectedBand: -1
    property real handleRadius: 6
    property color curveColour: bypassed ? "grey" : "#e08000"
    drawScale: false

    readonly property real _logSpan: Math.log(maxFrequency / minFrequency)
    function xForFrequency(f) { return _logSpan > 0 ? Math.log(f / minFrequency) / _logSpan * width : 0 }
    function frequencyAtX(x) { return width > 0 ? minFrequency * Math.exp(x / width * _logSpan) : minFrequency }
    function yForGain(g) { return maxGainDb > 0 ? (1 - (g + maxGainDb) / (2 * maxGainDb)) * height : height / 2 }
    function gainAtY(y) { return height > 0 ? (1 - y / height) * 2 * maxGainDb - maxGainDb : 0 }

    // Gain of one band (a bell) at frequency f.
    function bandGain(band, f) {
        if (!band || band.bypassed === true || band.frequency <= 0 || f <= 0)
            return 0
        var q = band.q > 0 ? band.q : 1
        var r = f / band.frequency - band.frequency / f
        return band.gain / (1 + q * q * r * r)
    }
    function responseAt(f) {
        var sum = 0
        for (var i = 0; i < bands.length; ++i)
            sum += bandGain(bands[i], f)
        return sum
    }

    onBandsChanged: children[0].requestPaint()
    onCurveColourChanged: children[0].requestPaint()
    function refresh() { children[0].requestPaint() }

    onGraphPaint: {
        context.lineWidth = 2
        context.strokeStyle = peq.curveColour
        context.beginPath()
        var steps = Math.max(2, Math.round(width / 2))
        for (var i = 0; i <= steps; ++i) {
            var x = i / steps * width
            var y = yForGain(responseAt(frequencyAtX(x)))
            if (i === 0)
                context.moveTo(x, y)
            else
                context.lineTo(x, y)
        }
        context.stroke()
    }

    Repeater {
        model: peq.bands
        Item {
            anchors.fill: parent
            readonly property var band: modelData
            Rectangle {
                width: 2 * peq.handleRadius
                height: width
                radius: peq.handleRadius
                x: peq.xForFrequency(band.frequency) - peq.handleRadius
                y: peq.yForGain(band.gain) - peq.handleRadius
                color: index === peq.selectedBand ? "white" : "transparent"
                border.color: "white"
                border.width: 2
            }
            PEQBandDragHandle {
                anchors.fill: parent
                dragPoint: Qt.point(peq.xForFrequency(band.frequency), peq.yForGain(band.gain))
                dragPointTouchWidth: 6 * peq.handleRadius
                dragPointTouchHeight: 6 * peq.handleRadius
                selected: index === peq.selectedBand
                enabled: peq.enableDragHandle
                visible: peq.enableDragHandle
                onSelectedSignal: peq.selectedBand = (peq.selectedBand === index ? -1 : index)
                onDraggedSignal: {
                    band.frequency = Math.max(peq.minFrequency, Math.min(peq.maxFrequency,
                                         peq.frequencyAtX(outgoingDragXParam)))
                    band.gain = Math.max(-peq.maxGainDb, Math.min(peq.maxGainDb, peq.gainAtY(outgoingDragYParam)))
                    peq.refresh()
                }
            }
        }
    }
}
