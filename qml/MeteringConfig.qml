// The metering ballistics (a later page fills it in).
import QtQuick 2.15

PlaceholderPage {
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    width: 600
    height: 300
    title: "Metering Ballistics"
    detail: manager && manager.connectedToUnit ? "Connected to " + manager.connectedUnitName : "No unit connected"
}
