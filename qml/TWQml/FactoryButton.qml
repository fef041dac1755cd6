import QtQuick 2.15

// A button drawn by the image provider ("BUTTON_" + style with *ON*, *OFF*, *DOWN*, *UP*,
// *DISABLED*) on a bool driver; with holdTime set, it acts only after being held that long.
Item {
    id: button
    property var driver: null
    property string style: "BASIC_GREY_RECT_BUTTON"
    property string text: ""
    property bool momentary: false
    property bool useHold: false
    property int holdTime: 1000
    readonly property bool on: driver ? driver.value === true : false
    readonly property alias pressed: area.pressed
    readonly property string imageSource: "image://graphicsfactory/BUTTON_" + style
        + (!enabled ? "*DISABLED*" : (on ? "*ON*" : "*OFF*")) + (area.pressed ? "*DOWN*" : "")
    signal clicked()
    signal held()

    implicitWidth: 60
    implicitHeight: 30

    function _act() {
        if (!driver)
            return
        if (momentary)
            driver.setValue(true)
        else
            driver.setValue(!on)
    }

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        source: button.imageSource
    }
    Text {
        anchors.centerIn: parent
        text: button.text
        color: "white"
        font.family: "Arial"
        font.pixelSize: 12 * (typeof _fontScalingFactor !== "undefined" ? _fontScalingFactor : 1.0)
    }
    Timer { id: holdTimer; interval: button.holdTime; onTriggered: { button._act(); button.held() } }
    MouseArea {
        id: area
        anchors.fill: parent
        onPressed: {
            if (button.useHold)
                holdTimer.restart()
            else if (button.momentary)
                button._act()
        }
        onReleased: {
            holdTimer.stop()
            if (button.useHold)
                return
            if (button.momentary) {
                if (button.driver)
                    button.driver.setValue(false)
            } else if (containsMouse) {
                button._act()
            }
        }
        onClicked: button.clicked()
    }
}
