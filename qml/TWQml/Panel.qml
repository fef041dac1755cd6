import QtQuick 2.15

// A panel drawn by the image provider ("PANEL_" + style) with an optional title.
Item {
    id: panel
    property string style: "GREY"
    property string title: ""
    default property alias content: contentArea.data
    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        source: "image://graphicsfactory/PANEL_" + panel.style
    }
    Text {
        x: 6; y: 2
        text: panel.title
        color: "white"
        font.family: "Arial"
        font.pixelSize: 12 * (typeof _fontScalingFactor !== "undefined" ? _fontScalingFactor : 1.0)
    }
    Item { id: contentArea; anchors.fill: parent }
}
