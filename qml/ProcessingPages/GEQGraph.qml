// The response of a graphic EQ on a logarithmic axis from 24.4 Hz to 28 kHz and from +24 dB
// at the top to -30 dB at the bottom: on each EQ band the analyser's level of that band as a
// bar (red for the loudest band) and a lamp that lights for the loudest band, the +12, 0 and
// -12 dB lines, a line per band with its label, and the curve, yellow (grey while the EQ is
// bypassed).
import QtQuick 2.15
import QtQuick.Shapes 1.15
import Brindlet 1.0
import BrindletComponents 1.0

Rectangle {
    id: graph
    objectName: "geqGraph"

    // The coefficient driver whose bands make the curve.
    property var driver: null
    // The analyser's combined bands (31 third-octave bands from 20 Hz: a list model or an
    // array) and the loudest band's driver; either may be null.
    property var rtaBands: null
    property var peakBandDriver: null
    readonly property alias backend: graphBackend
    readonly property alias plot: plot
    readonly property real minFreq: 24.4
    readonly property real maxFreq: 28000
    // The analyser band of the graphic EQ's first band (31.5 Hz).
    readonly property int rtaOffset: 2
    readonly property int bandCount: 28
    readonly property int peakBand: peakBandDriver ? peakBandDriver.integerValue !== undefined
                                                     ? peakBandDriver.integerValue : peakBandDriver.value
                                                   : -1
    readonly property color barColour: "green"
    readonly property color peakBarColour: "red"
    readonly property color scaleLineColour: "#404040"
    readonly property color zeroLineColour: "#606060"

    function xOfFreq(hz) { return plot.width * Math.log(hz / minFreq) / Math.log(maxFreq / minFreq) }
    function yOfGain(dB) { return (24 - dB) * plot.height / 54 + 0.5 }
    function rtaBand(i) {
        if (!rtaBands)
            return null
        var band = typeof rtaBands.get === "function" ? rtaBands.get(i) : rtaBands[i]
        return band === undefined ? null : band
    }
    function bandX(k) { return xOfFreq(graphBackend.bandFrequencies.get(k)) }

    gradient: Gradient {
        GradientStop { position: 0; color: "#282828" }
        GradientStop { position: 1; color: "black" }
    }
    border.color: BrindletEnums.tintMid
    radius: 3

    GEQGraphBackend {
        id: graphBackend
        driver: graph.driver
        width: plot.width
        height: plot.height
        graphMinFreq: graph.minFreq
        graphMaxFreq: graph.maxFreq
    }

    Item {
        id: plot
        objectName: "geqGraphPlot"
        anchors.fill: parent
        anchors.leftMargin: 26
        anchors.rightMargin: 8
        anchors.topMargin: 4
        anchors.bottomMargin: 20
        clip: true

        // The analyser's level on each EQ band, standing on the bottom edge.
        Repeater {
            objectName: "geqGraphRTABars"
            model: graph.rtaBands ? graph.bandCount : 0
            Rectangle {
                objectName: "geqGraphRTABar" + index
                readonly property int rtaIndex: index + graph.rtaOffset
                readonly property var band: graph.rtaBand(rtaIndex)
                readonly property bool loudest: rtaIndex === graph.peakBand
                x: Math.round(graph.bandX(index) - width / 2)
                width: 6
                height: band ? plot.height * Math.max(0, Math.min(1, band.value)) : 0
                y: plot.height - height
                color: loudest ? graph.peakBarColour : graph.barColour
            }
        }

        // The dB lines.
        Repeater {
            model: [12, 0, -12]
            Rectangle {
                x: 0
                y: Math.round(graph.yOfGain(modelData))
                width: plot.width
                height: 1
                color: modelData === 0 ? graph.zeroLineColour : graph.scaleLineColour
            }
        }
        // A line per band.
        Repeater {
            id: bandLines
            model: graphBackend.bandFrequencies
            Rectangle {
                x: Math.round(graph.xOfFreq(model.qtVariant))
                y: 0
                width: 1
                height: plot.height
                color: graph.scaleLineColour
            }
        }

        GraphShape {
            objectName: "geqCurve"
            anchors.fill: parent
            // As on the PEQ graph: a layer only where the scene is drawn on the graphics card.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.samples: 4
            ShapePath {
                strokeWidth: 2
                strokeColor: graphBackend.bypassed ? "grey" : "yellow"
                fillColor: "transparent"
                joinStyle: ShapePath.RoundJoin
                PathPolyline { path: graphBackend.curvePoints }
            }
        }
    }

    // The dB labels, a cut with its minus sign.
    Repeater {
        model: [12, 0, -12]
        Text {
            objectName: "geqGainLabel" + index
            x: 2
            width: plot.x - 6
            y: plot.y + graph.yOfGain(modelData) - height / 2
            horizontalAlignment: Text.AlignRight
            text: String(modelData)
            color: BrindletEnums.plainMid
            font.pixelSize: 10
        }
    }
    // The band labels, every other one where they would crowd.
    Repeater {
        objectName: "geqGraphBandLabels"
        model: graphBackend.bandLabels
        Text {
            readonly property real hz: graphBackend.bandFrequencies.get(index)
            visible: plot.width / 28 >= 26 || index % 2 === 0
            x: plot.x + graph.xOfFreq(hz) - width / 2
            y: plot.y + plot.height + 3
            text: model.qtVariant
            color: BrindletEnums.plainDim
            font.pixelSize: 10
        }
    }
    // A lamp above each EQ band; the loudest analyser band's lights.
    Repeater {
        objectName: "geqGraphPeakLamps"
        model: graph.bandCount
        Image {
            objectName: "geqGraphPeakLamp" + index
            readonly property bool lit: index + graph.rtaOffset === graph.peakBand
            x: plot.x + Math.round(graph.bandX(index) - width / 2)
            y: plot.y + 2
            width: 8; height: 8
            source: lit ? "qrc:/Flange_Red_LED_ON.png" : "qrc:/Flange_Red_LED_OFF.png"
        }
    }
}
