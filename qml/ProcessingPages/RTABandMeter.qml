// One analyser band's meter: the level rising from the bottom over a dark slot, green up to
// -12 dB, then yellow up to -6 dB and red above, and the peak as a thin line.
import QtQuick 2.15

Rectangle {
    id: meter
    // A meter driver (value and peak as positions 0..1).
    property var driver: null
    readonly property real level: driver ? driver.value : 0
    readonly property real peak: driver && driver.peak !== undefined ? driver.peak : level
    width: 16; height: 150
    color: "#141414"
    border.color: "#303030"

    Rectangle {
        objectName: "rtaLevel"
        x: 1; width: parent.width - 2
        height: Math.round((parent.height - 2) * meter.level)
        y: parent.height - 1 - height
        color: meter.level > 0.875 ? "#d23c32" : meter.level > 0.75 ? "#e6c832" : "#3cb450"
    }
    Rectangle {
        visible: meter.peak > meter.level
        x: 1; width: parent.width - 2; height: 2
        y: parent.height - 1 - Math.round((parent.height - 2) * meter.peak)
        color: "#e6e6e6"
    }
}
