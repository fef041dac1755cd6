import QtQuick 2.15

// A round drag handle centred on (centreX, centreY) of its parent; a drag reports the new
// centre in the parent's coordinates.
Rectangle {
    id: handle
    property real centreX: 0
    property real centreY: 0
    property real handleSize: 14
    signal dragged(real x, real y)
    x: centreX - width / 2
    y: centreY - height / 2
    width: handleSize
    height: handleSize
    radius: handleSize / 2
    color: area.pressed ? "white" : "#c0c0c0"
    border.color: "black"
    property real _offsetX: 0
    property real _offsetY: 0
    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -handle.handleSize / 2
        preventStealing: true
        onPressed: {
            var p = mapToItem(handle.parent, mouse.x, mouse.y)
            handle._offsetX = p.x - handle.centreX
            handle._offsetY = p.y - handle.centreY
        }
        onPositionChanged: {
            if (!pressed)
                return
            var p = mapToItem(handle.parent, mouse.x, mouse.y)
            handle.dragged(p.x - handle._offsetX, p.y - handle._offsetY)
        }
    }
}
