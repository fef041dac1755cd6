// The front panel of the connected unit, in a window of its own.
import QtQuick 2.15
import QtQuick.Window 2.15
import BrindletComponents 1.0

Window {
    id: frontPanel
    property var mainWindow: null
    readonly property var backend: systemManager.frontPanelBackend
    width: 600
    height: 240
    color: BrindletEnums.background
    PlaceholderPage {
        anchors.fill: parent
        title: frontPanel.title
        detail: frontPanel.backend ? "" : "No front panel for this unit"
    }
}
