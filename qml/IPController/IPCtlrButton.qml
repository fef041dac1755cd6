// A push button with an LED colour: pressing it presses its switch driver and releasing it
// releases it; it is lit in the colour of its LED driver's code (0 off, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white).
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: button
    width: 42; height: 42

    property var switchDriver: null
    property var ledDriver: null
    property real radius: height * 0.15
    property int borderWidth: 1
    property color borderColour: BrindletEnums.background
    readonly property bool isPressed: mouseArea.pressed
    readonly property int ledValue: ledDriver ? ledDriver.integerValue : 0
    readonly property bool lit: ledValue > 0

    // The lit colours of the key lights, as the unit's own keys show them.
    readonly property var ledColours: ["#1e1e1e", "#ff454a", "#2ecc71", "#f5d76e", "#446cb3", "#c850c8", "#4ecdc4",
                                       "#ffffff"]
    function colourFor(code) { return code >= 1 && code <= 7 ? ledColours[code] : ledColours[0] }

    function press(down) {
        if (switchDriver)
            switchDriver.setValue(down)
    }

    Rectangle {
        objectName: "ledFace"
        anchors.fill: parent
        radius: button.radius
        color: button.lit ? button.colourFor(button.ledValue) : BrindletEnums.plainDark
        border.width: button.borderWidth
        border.color: button.borderColour
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        onPressed: button.press(true)
        onReleased: button.press(false)
        onCanceled: button.press(false)
    }
}
