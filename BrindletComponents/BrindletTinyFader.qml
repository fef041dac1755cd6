import QtQuick 2.15

// The level of a grid cell: a tick or a small knob on a 36-unit square.
Item {
    id: tiny
    width: 36; height: 36
    property var driver: null
    property var masterControl: null
    property bool showFader: false
    property bool tinyMode: false
    property bool hovered: false
    property bool pressed: false
    readonly property real unit: Math.min(width, height) / 36
    readonly property int word: driver ? driver.networkValue : 0
    readonly property real value: driver ? driver.value : 0
    readonly property bool atZerodB: word === 0x8000
    readonly property bool atMinusInf: driver ? value <= 0 : true

    onHoveredChanged: if (masterControl) masterControl.childHoveredChanged(hovered)
    onPressedChanged: if (masterControl && pressed) masterControl.childHoveredChanged(true)

    Connections {
        target: tiny.masterControl
        ignoreUnknownSignals: true
        function onMasterRealChanged(v) {
            if (tiny.visible && tiny.driver && tiny.driver.value !== v)
                tiny.driver.value = v
        }
    }

    Item {
        anchors.fill: parent
        visible: !tiny.tinyMode
        Image {
            anchors.fill: parent
            source: tiny.showFader ? "qrc:/Icons/Cell_Box_Fader.png" : "qrc:/Icons/Cell_Box.png"
        }
        Image {
            objectName: "tick"
            x: 2 * tiny.unit; y: 8 * tiny.unit
            width: 16 * tiny.unit; height: 20 * tiny.unit
            visible: !tiny.showFader && !tiny.atMinusInf
            source: tiny.atZerodB ? "qrc:/Icons/Tick.png" : "qrc:/Icons/Tick_Red.png"
        }
        Image {
            objectName: "knob"
            readonly property real yTop: 2 * tiny.unit
            readonly property real yBottom: tiny.height - 2 * tiny.unit - height
            x: 2 * tiny.unit
            width: 16 * tiny.unit; height: 6 * tiny.unit
            y: yBottom - Math.max(0, Math.min(1, tiny.value)) * (yBottom - yTop)
            visible: tiny.showFader
            source: tiny.atZerodB ? "qrc:/Icons/Fader_Green.png" : tiny.atMinusInf ? "qrc:/Icons/Fader_Grey.png"
                                                                                  : "qrc:/Icons/Fader_Red.png"
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: tiny.tinyMode
        color: tiny.atZerodB ? "green" : tiny.atMinusInf ? "black" : tiny.word > 0x8000 ? "lightblue" : "yellow"
    }
    Rectangle {
        anchors.fill: parent
        visible: tiny.masterControl !== null && tiny.masterControl.masterActive
        color: "red"
        opacity: 0.5
    }
}
