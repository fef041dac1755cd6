import QtQuick 2.15

// One button of a radio group on an integer driver: released inside, it writes its index.
Item {
    id: radio
    property var driver: null
    property int index: 0
    property string text: ""
    readonly property bool selected: driver ? driver.value === index : false

    implicitWidth: 60
    implicitHeight: 30

    Rectangle {
        anchors.fill: parent
        scale: area.pressed ? 0.95 : 1.0
        radius: 3
        color: radio.selected ? "#e08000" : "#404040"
        border.color: "white"
        Text { anchors.centerIn: parent; text: radio.text; color: "white"; font.family: "Arial"; font.pixelSize: 12 }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: if (radio.driver) radio.driver.value = radio.index
    }
}
