import QtQuick 2.15

// A rotating control with its label below.
Column {
    id: labelled
    property var driver: null
    property string label: ""
    readonly property alias control: control
    spacing: 2
    RotatingControl { id: control; driver: labelled.driver }
    Text {
        width: control.width
        horizontalAlignment: Text.AlignHCenter
        text: labelled.label
        color: "white"
        font.family: "Arial"
        font.pixelSize: 11
    }
}
