import QtQuick 2.15

// A rotary with its label above and its value text below (the driver's `valueText` when it
// has one, else the position in per cent).
Item {
    id: labelled
    property var driver: null
    property string label: ""
    property real scaleFactor: 1.0
    property bool enableMouseControl: true
    readonly property alias rotary: rotary
    readonly property string valueText: driver ? (driver.valueText !== undefined ? driver.valueText
                                                  : Math.round(driver.value * 100) + "%") : ""
    implicitWidth: rotary.width
    implicitHeight: labelText.height + rotary.height + value.height

    Text {
        id: labelText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: labelled.label
        color: "white"
        font.family: "Arial"
        font.pixelSize: 11 * labelled.scaleFactor
    }
    Rotary {
        id: rotary
        y: labelText.height
        anchors.horizontalCenter: parent.horizontalCenter
        driver: labelled.driver
        scaleFactor: labelled.scaleFactor
        enableMouseControl: labelled.enableMouseControl
    }
    Text {
        id: value
        y: rotary.y + rotary.height
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: labelled.valueText
        color: "white"
        font.family: "Arial"
        font.pixelSize: 11 * labelled.scaleFactor
    }
}
