// One control of the drawn controller: a key (rounded box), a rotary (circle) or a fader (a
// track with its knob), labelled with what it is set to. A click selects it for setting up.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: wrapper
    width: 60; height: 30

    // "button", "rotary" or "fader".
    property string controlType: "button"
    property string text: ""
    property bool selected: false
    property bool setupActive: true
    signal setupItemSelectedSignal()

    visible: setupActive
    readonly property color borderColour: selected ? "#2ecc71" : BrindletEnums.plainBright

    Rectangle {
        id: face
        objectName: "controlFace"
        anchors.centerIn: parent
        width: wrapper.controlType === "rotary" ? Math.min(wrapper.width, wrapper.height) : wrapper.width
        height: wrapper.controlType === "rotary" ? width : wrapper.height
        radius: wrapper.controlType === "rotary" ? width / 2 : (wrapper.controlType === "button" ? 6 : 2)
        color: BrindletEnums.plainDim
        border.width: 3
        border.color: wrapper.borderColour

        Rectangle {
            objectName: "faderKnob"
            visible: wrapper.controlType === "fader"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 12
            width: Math.min(60, parent.width - 6); height: 20
            radius: 2
            color: BrindletEnums.plainDark
            border.color: BrindletEnums.plainBright
        }
    }

    Text {
        objectName: "controlText"
        anchors.fill: face
        anchors.margins: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: wrapper.text
        color: "black"
        font.pixelSize: 8
        fontSizeMode: Text.Fit
        minimumPixelSize: 4
        wrapMode: Text.WordWrap
        clip: true
    }

    MouseArea {
        anchors.fill: parent
        onClicked: wrapper.setupItemSelectedSignal()
    }
}
