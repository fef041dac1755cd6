// The remote controllers of the unit (a later page fills it in). The front panel of a 32- or
// 16-channel unit opens from here in a window of its own.
import QtQuick 2.15
import Brindlet 1.0
import BrindletComponents 1.0

PlaceholderPage {
    id: controllers
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var ipcHub: null
    readonly property bool hasFrontPanel: !!manager && manager.connectedToUnit &&
                                          (manager.connectedUnitType === ZRXUnitType.ZRX_32_TOVEMARK ||
                                           manager.connectedUnitType === ZRXUnitType.ZRX_16_DUNMOLE)
    title: "Controllers"
    detail: manager && manager.connectedToUnit ? "Connected to " + manager.connectedUnitName : "No unit connected"

    BrindletButton {
        objectName: "openFrontPanelButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        width: 160; height: 40
        text: "Front Panel"
        visible: controllers.hasFrontPanel && typeof appRoot !== "undefined"
        onClicked: {
            var at = mapToGlobal(0, 0)
            appRoot.createFrontPanelSimPopoutWindow(at.x, Math.max(0, at.y - 260))
        }
    }
}
