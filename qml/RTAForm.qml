// The monitoring tab of the Assign page.
import QtQuick 2.15

PlaceholderPage {
    title: "Monitoring"
    detail: systemManager.connectedToUnit ? "Monitor Point: " + systemManager.monitorPointInfo : "Not connected to unit"
}
