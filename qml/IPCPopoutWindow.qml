// A controller simulator window: one simulator of the connected unit.
import QtQuick 2.15
import QtQuick.Window 2.15
import BrindletComponents 1.0

Window {
    id: popout
    property var simBackend: null
    property var mainWindow: null
    width: 250
    height: 200
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    onClosing: {
        if (systemManager.ipcPopoutManager && typeof systemManager.ipcPopoutManager.removeIpSimulator === "function")
            systemManager.ipcPopoutManager.removeIpSimulator(simBackend)
        if (typeof appRoot !== "undefined")
            appRoot.removePopoutWindowFromList(popout)
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: BrindletEnums.gradientTop }
            GradientStop { position: 1.0; color: BrindletEnums.gradientBottom }
        }
        PlaceholderPage { anchors.fill: parent; title: popout.title; detail: popout.simBackend ? "" : "No simulator" }
    }
}
