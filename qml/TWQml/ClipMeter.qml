import QtQuick 2.15
import TWQml 1.0

// A meter on a meter driver: a lit colour column with the unlit part covered from the top by
// the meter clip item (black at 70 %), and a peak mark.
Item {
    id: meter
    property var driver: null
    property real radius: 0
    property bool showPeak: true
    readonly property real value: driver ? Math.max(0, Math.min(1, driver.value)) : 0
    readonly property real peak: driver ? Math.max(0, Math.min(1, driver.peak)) : 0

    implicitWidth: 8
    implicitHeight: 100

    Rectangle {
        anchors.fill: parent
        radius: meter.radius
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#ff2020" }
            GradientStop { position: 0.15; color: "#ffd020" }
            GradientStop { position: 0.3; color: "#20e020" }
            GradientStop { position: 1.0; color: "#108010" }
        }
    }
    MeterClipItem {
        id: clip
        anchors.fill: parent
        radius: meter.radius
        color: Qt.rgba(0, 0, 0, 0.7)
        clipHeight: (1 - meter.value) * meter.height
    }
    Rectangle {
        visible: meter.showPeak && meter.peak > 0
        width: meter.width
        height: 2
        y: Math.max(0, (1 - meter.peak) * meter.height - 1)
        color: "white"
    }
}
