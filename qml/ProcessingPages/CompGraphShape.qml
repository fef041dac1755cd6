import QtQuick 2.15

// The compressor's transfer curve: a fill under it to the bottom-right corner, the curve
// without make-up gain in grey, and the curve moved by the make-up gain in blue (all light
// grey while bypassed).
Item {
    id: curve
    property var path: null
    // Make-up gain as a fraction of the height, negative for a gain (the curve moves up).
    property real makeUpGain: 0
    property bool bypassed: false

    clip: true

    PainterPathShape {
        anchors.fill: parent
        source: curve.path
        closeToBottomRight: true
        fillColor: curve.bypassed ? "#80e1e1e1" : "#800296CC"
    }
    PainterPathShape {
        anchors.fill: parent
        source: curve.path
        strokeColor: curve.bypassed ? "#e1e1e1" : "grey"
        strokeWidth: 2
    }
    PainterPathShape {
        objectName: "compressorCurveWithGain"
        width: parent.width
        height: parent.height
        y: curve.makeUpGain * curve.height
        source: curve.path
        strokeColor: curve.bypassed ? "#e1e1e1" : "#0296CC"
        strokeWidth: 2
    }
}
