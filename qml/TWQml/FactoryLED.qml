import QtQuick 2.15

// An LED drawn by the image provider, on or off with its driver's value.
Item {
    id: led
    property var driver: null
    property string style: "GREEN"
    readonly property bool lit: driver ? driver.value > 0 : false

    implicitWidth: 16
    implicitHeight: 16

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        source: "image://graphicsfactory/LED " + led.style + (led.lit ? "*ON*" : "*OFF*")
    }
}
