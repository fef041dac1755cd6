// The response of a graphic EQ on a logarithmic axis from 24.4 Hz to 28 kHz and from +24 dB
// at the top to -30 dB at the bottom: the analyser's third-octave bands behind it (while
// showRTA is set), the loudest band's lamp, the +12, 0 and -12 dB lines, a line per band with
// its label, and the curve, yellow (grey while the EQ is bypassed).
import QtQuick 2.15
import QtQuick.Shapes 1.15
import Brindlet 1.0
import BrindletComponents 1.0

Rectangle {
    id: graph
    objectName: "geqGraph"

    // The coefficient driver whose bands make the curve.
    property var driver: null
    // The analyser's combined bands (a list model of 31 bands from 20 Hz) and the loudest
    // band's driver; either may be null.
    property var rtaBands: null
    property var peakBandDriver: null
    property bool showRTA: false
    readonly property alias backend: graphBackend
    readonly property alias plot: plot
    readonly property real minFreq: 24.4
    readonly property real maxFreq: 28000
    // The analyser band of the graphic EQ's first band (31.5 Hz).
    readonly property int rtaOffset: 2
    readonly property int peakBand: peakBandDriver ? peakBandDriver.value : -1

    function xOfFreq(hz) { return plot.width * Math.log(hz / minFreq) / Math.log(maxFreq / minFreq) }
    function yOfGain(dB) { return (24 - dB) * plot.height / 54 + 0.5 }

    color: "#0c0c0c"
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

        // The analyser's bands: a bar a third of an octave wide per band, the level from the
        // bottom (-48 dB) to the top (0 dB) of the graph.
        Repeater {
            objectName: "geqGraphRTABars"
            model: graph.showRTA && graph.rtaBands ? graph.rtaBands : 0
            Rectangle {
                readonly property var band: model.qtObject !== undefined ? model.qtObject : modelData
                readonly property real centre: 1000 * Math.pow(2, (index - 17) / 3)
                readonly property real lowEdge: graph.xOfFreq(centre * Math.pow(2, -1 / 6))
                x: lowEdge + 1
                width: Math.max(1, graph.xOfFreq(centre * Math.pow(2, 1 / 6)) - lowEdge - 2)
                height: band ? plot.height * band.value : 0
                y: plot.height - height
                color: index === graph.peakBand ? "#3c8c3c" : "#24505a"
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
                color: modelData === 0 ? "#909090" : "#505050"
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
                color: "#262626"
            }
        }

        Shape {
            objectName: "geqCurve"
            anchors.fill: parent
            // As on the PEQ graph: a layer only where the scene is drawn on the graphics card.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.samples: 4
            ShapePath {
                strokeWidth: 2
                strokeColor: graphBackend.bypassed ? "#8c8c8c" : "#ffd700"
                fillColor: "transparent"
                joinStyle: ShapePath.RoundJoin
                PathPolyline { path: graphBackend.curvePoints }
            }
        }
    }

    // The dB labels.
    Repeater {
        model: [12, 0, -12]
        Text {
            x: 2
            width: plot.x - 6
            y: plot.y + graph.yOfGain(modelData) - height / 2
            horizontalAlignment: Text.AlignRight
            text: Math.abs(modelData)
            color: BrindletEnums.plainMid
            font.pixelSize: 11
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
            font.pixelSize: 11
        }
    }
    // The analyser's loudest band.
    Image {
        objectName: "geqGraphPeakLamp"
        visible: graph.showRTA
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 5
        width: 14; height: 14
        source: graph.peakBand >= graph.rtaOffset && graph.peakBand < graph.rtaOffset + 28
                ? "qrc:/Flange_Red_LED_ON.png" : "qrc:/Flange_Red_LED_OFF.png"
    }
}
