// The crossover graph of a zone: the fixed scale, each way's outline in its colour (grey while
// the crossovers are bypassed) and one handle per crossover at -3 dB, dragged to move its
// frequency; the others are pushed along so that the crossovers stay in order.
import QtQuick 2.15
import QtQuick.Shapes 1.15
import Brindlet 1.0
import BrindletComponents 1.0
import ThemeColours 1.0
import "XOverFrequencies.js" as Frequencies

Rectangle {
    id: graph
    objectName: "xoverGraph"

    property var zoneChannel: null
    property var backend: (typeof systemManager !== "undefined" && systemManager) ? systemManager.xoverGraphBackend : null
    readonly property bool bypassed: zoneChannel && zoneChannel.bypassXOversDriver ? !!zoneChannel.bypassXOversDriver.value : false
    readonly property int ways: backend ? backend.numberOfXOvers : 0
    property int revision: 0
    // The handle being dragged, -1 none.
    property int dragging: -1

    width: backend ? backend.width : 750
    height: backend ? backend.height : 180
    color: "black"

    function handleX(k) {
        if (!backend)
            return 0
        return [backend.xFreq0, backend.xFreq1, backend.xFreq2][k]
    }
    function setZone() { if (backend && zoneChannel) backend.setZone(zoneChannel.channelNumber) }
    onZoneChannelChanged: setZone()
    Component.onCompleted: setZone()

    Connections {
        target: graph.backend
        ignoreUnknownSignals: true
        function onLinesChanged() { graph.revision++ }
    }

    Repeater {
        model: graph.backend ? graph.backend.scaleLines(false) : []
        Rectangle { x: modelData.x; y: modelData.y; width: modelData.width; height: modelData.height; color: Theme.graphLine.scaleMinor }
    }
    Repeater {
        model: graph.backend ? graph.backend.scaleLines(true) : []
        Rectangle { x: modelData.x; y: modelData.y; width: modelData.width; height: modelData.height; color: Theme.graphLine.scaleMajor }
    }

    // The outlines, clipped 12 px from the left where the level labels stand.
    Item {
        x: 12
        width: parent.width - 12
        height: parent.height
        clip: true
        Repeater {
            model: graph.ways
            GraphShape {
                objectName: "xoverLine" + index
                x: -12
                width: graph.width; height: graph.height
                ShapePath {
                    strokeWidth: 2
                    strokeColor: graph.bypassed ? "#99808080" : (graph.backend ? graph.backend.lineColour(index) : "white")
                    fillColor: "transparent"
                    joinStyle: ShapePath.RoundJoin
                    PathPolyline { path: graph.revision >= 0 && graph.backend ? graph.backend.linePoints(index) : [] }
                }
            }
        }
    }

    Repeater {
        model: graph.backend ? graph.backend.scaleTextList : []
        Text {
            objectName: "xoverScaleText" + index
            // Kept inside the graph: a signed level is wider than the margin it is centred in.
            x: Math.max(1, modelData.position.x - width / 2)
            y: modelData.position.y - height / 2
            text: modelData.scaleText
            color: BrindletEnums.plainMid
            font.pixelSize: 10
            // The level lines run through the label column: a plate keeps the label readable.
            Rectangle {
                z: -1
                anchors.centerIn: parent
                width: parent.contentWidth + 2
                height: parent.contentHeight - 2
                color: graph.color
            }
        }
    }

    // One handle per crossover, at its frequency and -3 dB.
    Repeater {
        model: Math.max(0, graph.ways - 1)
        Rectangle {
            objectName: "xoverHandle" + index
            width: 20; height: 20
            radius: 10
            x: graph.handleX(index) - width / 2
            y: (5 + 3) * 4 + 0.5 - height / 2
            color: graph.dragging === index ? "#80ffffff" : "#40ffffff"
            border.color: "white"
            border.width: 2
        }
    }

    MouseArea {
        anchors.fill: parent
        onPressed: {
            graph.dragging = -1
            var best = -1, bestDistance = 1e9
            for (var k = 0; k < graph.ways - 1; ++k) {
                var distance = Math.abs(mouse.x - graph.handleX(k))
                if (distance < bestDistance) { best = k; bestDistance = distance }
            }
            if (best >= 0 && bestDistance <= 10 + 5)
                graph.dragging = best
        }
        onPositionChanged: {
            if (graph.dragging >= 0 && graph.backend)
                Frequencies.setFrequency(graph.zoneChannel, graph.dragging, graph.backend.wordAtX(mouse.x))
        }
        onReleased: graph.dragging = -1
    }
}
