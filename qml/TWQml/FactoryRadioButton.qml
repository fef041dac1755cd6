import QtQuick 2.15

// A factory-drawn button of a radio group on an integer driver: released inside, it writes
// its index.
Item {
    id: radio
    property var driver: null
    property int index: 0
    property string style: "BASIC_GREY_RECT_BUTTON"
    property string text: ""
    readonly property bool selected: driver ? driver.value === index : false

    implicitWidth: 60
    implicitHeight: 30

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        source: "image://graphicsfactory/BUTTON_" + radio.style
                + (!radio.enabled ? "*DISABLED*" : (radio.selected ? "*ON*" : "*OFF*")) + (area.pressed ? "*DOWN*" : "")
    }
    Text { anchors.centerIn: parent; text: radio.text; color: "white"; font.family: "Arial"; font.pixelSize: 12 }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: if (radio.driver) radio.driver.value = radio.index
    }
}
