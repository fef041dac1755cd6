import QtQuick 2.15

// One tab drawn by the image provider: "TAB_ACTIVE_", "TAB_INACTIVE_" or "TAB_DISABLED_" + style.
Item {
    id: tab
    property string style: "GREY"
    property string text: ""
    property bool active: false
    signal clicked()
    implicitWidth: 80
    implicitHeight: 28
    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        source: "image://graphicsfactory/" + (!tab.enabled ? "TAB_DISABLED_" : (tab.active ? "TAB_ACTIVE_" : "TAB_INACTIVE_")) + tab.style
    }
    Text {
        anchors.centerIn: parent
        text: tab.text
        color: "white"
        font.family: "Arial"
        font.pixelSize: 12 * (typeof _fontScalingFactor !== "undefined" ? _fontScalingFactor : 1.0)
    }
    MouseArea { anchors.fill: parent; onClicked: tab.clicked() }
}
