import QtQuick 2.15

// One row of a list: "LIST_ITEM", "LIST_ITEM_TOUCHED" while pressed, "LIST_ITEM_SELECTED".
Item {
    id: item
    property string text: ""
    property bool selected: false
    signal clicked()
    implicitWidth: 150
    implicitHeight: 28
    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        source: "image://graphicsfactory/" + (area.pressed ? "LIST_ITEM_TOUCHED" : (item.selected ? "LIST_ITEM_SELECTED" : "LIST_ITEM"))
    }
    Text {
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        text: item.text
        color: "white"
        font.family: "Arial"
        font.pixelSize: 12 * (typeof _fontScalingFactor !== "undefined" ? _fontScalingFactor : 1.0)
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: item.clicked() }
}
