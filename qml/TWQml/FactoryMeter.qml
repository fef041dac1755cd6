import QtQuick 2.15
import TWQml 1.0

// A meter drawn by the image provider (its colour column and scale range from the driver's
// range) with the unlit part covered by the meter clip item.
Item {
    id: meter
    property var driver: null
    property string style: "METER_STYLE_DEFAULT"
    readonly property int meterMin: driver ? driver.bottomOfMeter : -15360
    readonly property int meterMax: driver ? driver.topOfMeter : 0
    readonly property real value: driver ? Math.max(0, Math.min(1, driver.value)) : 0
    readonly property string imageSource: "image://graphicsfactory/" + style + " Min:**" + (meterMin + 4608)
                                          + "** Max:**" + (meterMax + 4608) + "**_ACTIVE"

    implicitWidth: 10
    implicitHeight: 100

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        source: meter.imageSource
    }
    MeterClipItem {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.7)
        clipHeight: (1 - meter.value) * meter.height
    }
}
