// Crossfades between presets (a later page fills it in).
import QtQuick 2.15

PlaceholderPage {
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null

    title: "Preset Crossfades"
    detail: manager && manager.connectedToUnit ? "Connected to " + manager.connectedUnitName : "No unit connected"
}
