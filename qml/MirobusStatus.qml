// The Mirobus expander status (a later page fills it in).
import QtQuick 2.15

PlaceholderPage {
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var tavlexStatusBackend: null
    // Shown for the expander behind a Mirobus option card rather than the unit's own port.
    property bool optionCardMirobus: false
    width: 700
    height: 500
    title: "Mirobus"
    detail: manager && manager.connectedToUnit ? "Connected to " + manager.connectedUnitName : "No unit connected"
}
