// A controller simulator window: one simulator of the connected unit, sized to its controller.
// Closing it closes the simulator.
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

    function fitToController() {
        width = sim.width < 250 ? 250 : sim.width + 20
        height = sim.height + 20
    }

    onClosing: {
        if (systemManager.ipcPopoutManager && simBackend)
            systemManager.ipcPopoutManager.removeIpSimulator(simBackend)
        if (typeof appRoot !== "undefined")
            appRoot.removePopoutWindowFromList(popout)
        // A closed simulator window is not shown again: a new one is made for the next.
        popout.destroy()
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: BrindletEnums.gradientTop }
            GradientStop { position: 1.0; color: BrindletEnums.gradientBottom }
        }
        IPCSim {
            id: sim
            objectName: "ipcSim"
            anchors.centerIn: parent
            simBackend: popout.simBackend
            unitType: popout.simBackend && popout.simBackend.unitType !== undefined ? popout.simBackend.unitType : 0
            setupActive: false
            onWidthChanged: popout.fitToController()
            onHeightChanged: popout.fitToController()
        }
    }

    Component.onCompleted: fitToController()
}
