// The PEQ graph: the scale, each band's response filled and stroked in its colour, the
// combined response, a drag handle per band and the scale labels, all computed by the back
// end (PEQQmlBackEnd) from its driver. In overview mode (the strips' thumbnails) only the
// combined curve shows, filled.
import QtQuick 2.15
import QtQuick.Shapes 1.15
import ThemeColours 1.0
import TWQml 2.0
import Brindlet 1.0
import "qrc:/qml/TWQml"

Rectangle {
    id: graph
    objectName: "peqGraph"
    width: 800
    height: 400
    color: "black"
    clip: true
    // Smoothed through a multisampled layer where the scene is drawn on the graphics card. The
    // software scene graph can keep a layer's old picture when the curves inside it change
    // during a drag, and its painter smooths the curves anyway, so there it draws directly.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    property bool retainBandColoursWhenBypassed: true
    property int selectedBandIndex: -1
    property int dragPointRadius: 5
    property bool overviewMode: false
    property bool drawScale: !overviewMode
    property bool showDragHandles: !overviewMode
    property bool fillFromMin: false
    property bool drawCombinedCurve: true
    property bool singleSelection: true
    property bool pinchWidthEnabled: true
    property bool allowSizeChanges: true
    property bool dragging: false
    property alias gainRangeMin: backEnd.gainRangeMin
    property alias gainRangeMax: backEnd.gainRangeMax
    property alias bandList: backEnd.bandList
    property alias driver: backEnd.driver
    property alias scaleText: hiddenText
    readonly property alias backEnd: backEnd

    readonly property color bypassedGrey: "#99808080"
    readonly property color overviewColour: backEnd.fullyBypassed ? Theme.peqGraphBypassed.overviewColour
                                                                  : Theme.peqGraphActive.overviewColour

    function bandGreyed(band) { return band.bypassed || backEnd.fullyBypassed }
    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    function selectBand(index) {
        for (var i = 0; i < handles.count; ++i) {
            if (i === index)
                continue
            var band = backEnd.bandList[i]
            if (band)
                band.bandSelected = false
            var other = handles.itemAt(i)
            if (other)
                other.selected = false
        }
        if (index >= 0 && index < handles.count) {
            backEnd.bandList[index].bandSelected = true
            handles.itemAt(index).selected = true
        }
        selectedBandIndex = index
    }
    function isBandPressed(index) {
        var h = index >= 0 && index < handles.count ? handles.itemAt(index) : null
        return h ? h.pressed : false
    }
    function enableBandDrag(index, enabled) {
        var h = index >= 0 && index < handles.count ? handles.itemAt(index) : null
        if (h)
            h.enabled = enabled
    }

    Component.onCompleted: backEnd.setQMLPEQObjectAndStart(graph)

    // Gives the labels' font and the room the scale keeps free for them (the widest label, a
    // cut with its sign).
    Text {
        id: hiddenText
        visible: false
        font.pointSize: 10
        text: "-12"
    }

    PEQQmlBackEnd {
        id: backEnd
        objectName: "peqBackEnd"
        width: graph.width
        height: graph.height
        fillFromMin: graph.fillFromMin
        overviewMode: graph.overviewMode
        allowSizeChanges: graph.allowSizeChanges
        xScaleMargin: 1.2 * hiddenText.height
        yScaleMargin: 1.2 * hiddenText.width
    }

    GraphShape {
        id: scale
        objectName: "peqScale"
        anchors.fill: parent
        visible: graph.drawScale
        ShapePath {
            strokeWidth: 1
            strokeColor: Theme.graphLine.scaleMajor
            fillColor: "transparent"
            PathPainterPath { path: backEnd.svgPathDataScaleMajor }
        }
        ShapePath {
            strokeWidth: 1
            strokeColor: Theme.graphLine.scaleMinor
            fillColor: "transparent"
            PathPainterPath { path: backEnd.svgPathDataScaleMinor }
        }
    }

    Repeater {
        model: backEnd.bandList
        GraphShape {
            anchors.fill: parent
            visible: !graph.overviewMode
            readonly property bool greyed: graph.bandGreyed(modelData)
            ShapePath {
                strokeColor: "transparent"
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 0; y2: graph.height
                    GradientStop { position: 0.0; color: greyed ? "#99808080" : graph.alpha(modelData.bandColour, 0.6) }
                    GradientStop { position: 0.5; color: greyed ? "#4f808080" : graph.alpha(modelData.bandColour, 0.3) }
                    GradientStop { position: 1.0; color: greyed ? "#99808080" : graph.alpha(modelData.bandColour, 0.6) }
                }
                PathPainterPath { path: modelData.path }
            }
        }
    }

    GraphShape {
        objectName: "peqOverviewFill"
        anchors.fill: parent
        visible: graph.drawCombinedCurve && graph.overviewMode
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: -1
            fillColor: backEnd.fullyBypassed ? Theme.peqGraphBypassed.overviewColour
                                             : Qt.tint(Theme.peqGraphActive.overviewColour, "#a0000000")
            PathPainterPath { path: backEnd.combinedPath }
        }
    }

    Repeater {
        model: backEnd.bandList
        GraphShape {
            anchors.fill: parent
            visible: !graph.overviewMode
            ShapePath {
                strokeWidth: Theme.grGraphActive.mainLineWidth
                strokeColor: modelData.bypassed ? Theme.peqGraphBypassed.overviewColour : modelData.bandColour
                fillColor: "transparent"
                PathPainterPath { path: modelData.path }
            }
        }
    }

    GraphShape {
        objectName: "peqCombinedLine"
        anchors.fill: parent
        visible: graph.drawCombinedCurve
        ShapePath {
            strokeWidth: Theme.grGraphActive.mainLineWidth
            strokeColor: graph.overviewColour
            fillColor: "transparent"
            PathPainterPath { path: backEnd.combinedPathLine }
        }
    }

    Repeater {
        id: handles
        model: backEnd.bandList
        PEQBandDragHandle {
            id: handle
            objectName: "peqBandHandle" + index
            anchors.fill: parent
            readonly property QtObject band: modelData
            readonly property color handleColour: !graph.retainBandColoursWhenBypassed && graph.bandGreyed(band)
                                                  ? graph.bypassedGrey : band.bandColour
            visible: graph.showDragHandles
            enabled: graph.showDragHandles
            dragPoint: band.graphDragPoint
            dragPointTouchWidth: 3 * graph.dragPointRadius
            dragPointTouchHeight: 3 * graph.dragPointRadius
            onDraggedSignal: band.setDragPos(outgoingDragXParam, outgoingDragYParam)
            onSelectedSignal: graph.selectBand(index)
            onPressedChanged: graph.dragging = pressed

            // Kept whole inside the graph: a band at an end of the axes (a low-pass corner at
            // 20 kHz) would otherwise show half a disc.
            Rectangle {
                objectName: "peqBandHandleDisc"
                x: Math.max(0, Math.min(graph.width - width, handle.dragPoint.x - width / 2))
                y: Math.max(0, Math.min(graph.height - height, handle.dragPoint.y - height / 2))
                width: 20
                height: 20
                radius: 10
                border.width: 2
                border.color: handle.handleColour
                color: handle.selected ? graph.alpha(handle.handleColour, 0.6) : "transparent"
            }
        }
    }

    Repeater {
        model: graph.drawScale ? backEnd.scaleTextList : []
        Text {
            x: modelData.position.x - width / 2
            y: modelData.position.y - height / 2
            text: modelData.scaleText
            color: "white"
            font: hiddenText.font
            // The curves run through the label column: a plate of the graph's colour keeps a
            // label readable where a curve crosses it (the 0 dB label under a flat response).
            Rectangle {
                z: -1
                anchors.centerIn: parent
                width: parent.contentWidth + 2
                height: parent.contentHeight - 2
                color: graph.color
            }
        }
    }

    // Multi-finger gestures are taken here so that they do not reach the handles.
    MultiPointTouchArea {
        anchors.fill: parent
        minimumTouchPoints: 2
        maximumTouchPoints: 10
        mouseEnabled: false
        enabled: Qt.platform.os === "osx"
    }
}
