// The remote controllers of the unit (a later page fills it in).
import QtQuick 2.15

PlaceholderPage {
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var ipcHub: null
    title: "Controllers"
    detail: manager && manager.connectedToUnit ? "Connected to " + manager.connectedUnitName : "No unit connected"
}
