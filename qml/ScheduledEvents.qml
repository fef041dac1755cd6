// Events the unit runs on a schedule (a later page fills it in).
import QtQuick 2.15

PlaceholderPage {
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var gridSelectionPopup: null
    title: "Events"
    detail: manager && manager.connectedToUnit ? "Connected to " + manager.connectedUnitName : "No unit connected"
}
