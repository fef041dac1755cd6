import QtQuick 2.15

// A level meter on a meter driver: coloured bands (or an image), the peak and a dB scale.
Item {
    id: meter
    width: 8; height: 100

    property var driver: null
    property bool useDriverRange: true
    property real overrideMeterMax: 100
    property real overrideMeterMin: 0
    property int peakThickness: 2
    property bool useImage: false
    property url foregroundImage: "qrc:/DefaultMeterForeground.png"
    property bool labelScale: false
    property bool scaleMarker: labelScale
    property bool scaleMarker60: false
    property real labelWidth: 20

    readonly property real rangeTop: useDriverRange ? (driver ? driver.topOfMeter : 0) : overrideMeterMax - 4608
    readonly property real rangeBottom: useDriverRange ? (driver ? driver.bottomOfMeter : -15360) : overrideMeterMin - 4608

    // The fraction of the height from the top at which x (1/256 dB in the range's scale) lies;
    // an empty range puts everything at the top.
    function s(x) {
        if (x >= rangeTop) return 0
        if (x <= rangeBottom) return 1
        return (x - rangeTop) / (rangeBottom - rangeTop)
    }
    // The height of a meter level g (1/256 dB, meter 0 dB).
    function yOf(g) { return height * s(g - 4608) }

    readonly property real levelTop: !driver ? height
                                     : useDriverRange ? height * (1 - driver.value) : height * s(driver.gainValue)
    readonly property real peakTop: !driver ? height
                                    : useDriverRange ? height * (1 - driver.peak) : height * s(driver.gainPeak)
    readonly property real peakHeight: Math.max(0, Math.min(peakThickness, height - peakTop))
    readonly property real line15: yOf(15 * 256)
    readonly property real line3: yOf(3 * 256)
    readonly property var scaleValues: scaleMarker60 ? [15, 10, 0, -10, -20, -30, -40, -50, -60]
                                                     : [15, 10, 5, 0, -5, -10, -15, -20, -25, -30]
    readonly property var scaleLabels: scaleMarker60 ? ["15", "10", " 0", "-10", "-20", "-30", "-40", "-50", "-60"]
                                                     : ["15", "10", " 5", " 0", " -5", "-10", "-15", "-20", "-25", "-30"]
    property alias markers: markerRepeater
    property alias labels: labelRepeater

    Item {
        id: bands
        anchors.fill: parent
        visible: !meter.useImage
        // Dark bands.
        Rectangle { width: parent.width; y: 0; height: meter.line15; color: "#550000" }
        Rectangle { width: parent.width; y: meter.line15; height: Math.max(0, meter.line3 - meter.line15); color: "#555500" }
        Rectangle { width: parent.width; y: meter.line3; height: Math.max(0, meter.height - meter.line3); color: "#005500" }
        // The lit part from the level down.
        Rectangle { objectName: "litRed"; width: parent.width; y: meter.levelTop
                    height: Math.max(0, meter.line15 - meter.levelTop); color: "#ff0000" }
        Rectangle { objectName: "litYellow"; width: parent.width; y: Math.max(meter.levelTop, meter.line15)
                    height: Math.max(0, meter.line3 - y); color: "#ffff00" }
        Rectangle { objectName: "litGreen"; width: parent.width; y: Math.max(meter.levelTop, meter.line3)
                    height: Math.max(0, meter.height - y); color: "#00ff00" }
        Rectangle {
            objectName: "peak"
            width: parent.width; y: meter.peakTop; height: meter.peakHeight
            color: meter.peakTop < meter.line15 ? "#ff0000" : meter.peakTop < meter.line3 ? "#ffff00" : "#00ff00"
        }
    }

    Item {
        anchors.fill: parent
        visible: meter.useImage
        Image { anchors.fill: parent; source: meter.useImage ? meter.foregroundImage : ""; fillMode: Image.Stretch }
        Rectangle { width: parent.width; y: 0; height: meter.peakTop; color: "black" }
        Rectangle { width: parent.width; y: meter.peakTop + meter.peakHeight
                    height: Math.max(0, meter.levelTop - y); color: "black" }
        Rectangle { anchors.fill: parent; color: "transparent"; border.width: 1; border.color: "white" }
    }

    Repeater {
        id: markerRepeater
        model: (meter.scaleMarker || meter.scaleMarker60) ? meter.scaleValues : []
        Rectangle {
            width: meter.width; height: 1
            y: meter.yOf(modelData * 256)
            color: "#8c8c8c"
        }
    }
    Repeater {
        id: labelRepeater
        model: meter.labelScale ? meter.scaleLabels : []
        Text {
            width: meter.labelWidth; height: 11
            x: -width - 0.2 * width
            y: meter.yOf(meter.scaleValues[index] * 256) - height / 2
            text: modelData
            color: "white"
            font.pixelSize: 11
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
        }
    }
}
