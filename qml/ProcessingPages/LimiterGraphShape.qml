import QtQuick 2.15

// The limiter's transfer line: filled down to the bottom-right corner and stroked (light grey
// while bypassed).
Item {
    id: line
    property var path: null
    property bool bypassed: false
    clip: true

    PainterPathShape {
        anchors.fill: parent
        source: line.path
        closeToBottomRight: true
        fillColor: line.bypassed ? "#80e1e1e1" : "#800296CC"
    }
    PainterPathShape {
        anchors.fill: parent
        source: line.path
        strokeColor: line.bypassed ? "#e1e1e1" : "grey"
        strokeWidth: 2
    }
}
