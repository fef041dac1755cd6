import QtQuick 2.15
import "qrc:/" as Pages

// The gain-reduction history of the dynamics pages: the history meter's path filled in red
// (grey when bypassed) under a light grid of 10 and 20 dB and 10 s, 5 s and 1 s marks.
Item {
    id: histogram
    property var backend: null
    property bool bypassed: false
    readonly property real labelSize: height / 5

    function _writeSize() {
        if (!backend)
            return
        backend.width = width
        backend.height = height
    }
    onWidthChanged: _writeSize()
    onHeightChanged: _writeSize()
    onBackendChanged: _writeSize()

    // The history drawn through the painter-path element of the module "Brindlet" (or, until
    // the program has it, on a canvas).
    Pages.PainterPathShape {
        id: curve
        anchors.fill: parent
        source: histogram.backend ? histogram.backend.path : null
        fillColor: histogram.bypassed ? "grey" : "red"
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software   // as in Graph.qml
        layer.samples: 4
    }

    Repeater {
        model: [10 / 25, 20 / 25]
        Rectangle {
            x: 0
            y: index === 0 ? histogram.height * modelData : histogram.height * modelData - 1
            width: histogram.width
            height: 2
            color: "white"
            opacity: 0.5
        }
    }
    Repeater {
        model: [1 / 2, 9 / 10]
        Rectangle {
            x: histogram.width * modelData
            y: 0
            width: 2
            height: histogram.height
            color: "white"
            opacity: 0.5
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "white"
        border.width: 1
    }

    // Reduction labels left of the horizontal lines, time labels below the graph.
    Repeater {
        model: [{ text: "10", at: 10 / 25 }, { text: "20", at: 20 / 25 }]
        Text {
            x: -width
            y: histogram.height * modelData.at - height / 2
            width: histogram.labelSize
            height: histogram.labelSize
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: modelData.text
            color: "white"
            font.family: "Arial"
            font.pixelSize: Math.max(1, histogram.labelSize - 1)
        }
    }
    Repeater {
        model: [{ text: "10s", at: 0 }, { text: "5s", at: 1 / 2 }, { text: "1s", at: 9 / 10 }]
        Text {
            x: index === 0 ? 0 : histogram.width * modelData.at - width / 2
            y: histogram.height + 1
            width: histogram.labelSize
            height: histogram.labelSize
            horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignHCenter
            text: modelData.text
            color: "white"
            font.family: "Arial"
            font.pixelSize: Math.max(1, histogram.labelSize - 1)
        }
    }
}
