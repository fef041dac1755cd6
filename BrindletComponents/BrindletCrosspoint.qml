import QtQuick 2.15

// A mix crosspoint cell: the level as a lit part from the bottom, red when muted.
Rectangle {
    id: cell
    width: 36; height: 36
    property var faderDriver: null
    property var muteDriver: null
    readonly property bool muted: muteDriver ? !!muteDriver.value : false
    readonly property real level: faderDriver ? Math.max(0, Math.min(1, faderDriver.value)) : 0
    color: muteDriver ? (muted ? "#660000" : "#666666") : "white"
    Rectangle {
        objectName: "level"
        width: parent.width
        y: cell.height * (1 - cell.level)
        height: cell.height - y
        color: cell.muteDriver ? (cell.muted ? "#DD0000" : "#DDDDDD") : "white"
    }
}
