// stand-in: inpages replaces it.
// The tool column of a selected channel: the bypass toggle of the active tab.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: toolset
    objectName: "channelToolset"
    property var activeToolset: null
    readonly property bool _active: activeToolset !== null && activeToolset !== undefined
    width: _active ? 100 : 0

    BrindletToggleButton {
        objectName: "toolsetBypassButton"
        visible: toolset._active && !!toolset.activeToolset.bypassDriver
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: 80
        height: 40
        text: "IN"
        driver: toolset._active ? toolset.activeToolset.bypassDriver : null
        invertDriver: toolset._active ? !!toolset.activeToolset.invertBypassDriver : false
    }
}
