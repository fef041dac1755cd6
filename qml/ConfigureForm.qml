import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import BrindletComponents 1.0
import Brindlet 1.0

// The "Configure" area: the unit's configuration page, the controllers, the Mirobus
// expander, the I/O port, the user profiles and external control, one tab each. Only a user
// with the configuration permission sees the tabs and the pages.
Item {
    id: form
    objectName: "configureForm"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property alias tabBarIndex: tabBar.currentIndex
    property var gridSelectionPopup: null
    // The user permission that opens the configuration pages.
    readonly property int configPermission: 0
    property bool hasConfigPermission: !!manager && !!manager.currentUserPermissions
                                       && manager.currentUserPermissions.hasPermission(configPermission)
    readonly property bool runningOffline: !!manager && manager.isRunningOffline
    readonly property bool connected: !!manager && manager.connectedToUnit
    readonly property bool hasMirobus: !!manager && manager.connectedUnitSupportsMirobus
    property alias unitPage: unitPage

    function openZonesConfig() { unitPage.openZonesConfig() }

    // The help page of the visible page; "" when none applies.
    function contextualHelpString() {
        if (!hasConfigPermission)
            return ""
        switch (tabBar.currentIndex) {
        case 0: return "Configure.htm#Configure.Unit"
        case 1: return controllersLoader.item && controllersLoader.item.visible ? "Configure.htm#Configure.Controllers" : ""
        case 2: return "Configure.htm#Configure.Mirobus"
        case 3: return "Configure.htm#Configure.IO.Port"
        case 4: return "Configure.htm#Configure.Profiles"
        case 5: return "Configure.htm#Configure.External.Control"
        }
        return ""
    }

    Connections {
        target: form.manager
        ignoreUnknownSignals: true
        function onConnectionStatusChanged() { tabBar.currentIndex = 0 }
    }

    BrindletTabBar {
        id: tabBar
        objectName: "configureTabBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        visible: form.hasConfigPermission
        TabButton { objectName: "configureTabUnit"; text: "Unit"; font.pixelSize: 16 }
        TabButton { objectName: "configureTabControllers"; text: "Controllers"; font.pixelSize: 16 }
        TabButton { objectName: "configureTabMirobus"; text: "Mirobus"; font.pixelSize: 16; enabled: form.hasMirobus }
        TabButton { objectName: "configureTabIOPort"; text: "I/O Port"; font.pixelSize: 16 }
        TabButton { objectName: "configureTabProfiles"; text: "Profiles"; font.pixelSize: 16; enabled: !form.runningOffline }
        TabButton { objectName: "configureTabExternalControl"; text: "External Control"; font.pixelSize: 16; enabled: !form.runningOffline }
    }

    StackLayout {
        id: formArea
        objectName: "configureFormArea"
        anchors.top: tabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: form.hasConfigPermission
        currentIndex: tabBar.currentIndex

        UnitConfigManagement {
            id: unitPage
            manager: form.manager
            gridSelectionPopup: form.gridSelectionPopup
            hasConfigPermission: form.hasConfigPermission
        }
        Loader {
            id: controllersLoader
            objectName: "controllersLoader"
            // Built afresh for every connection.
            active: form.connected
            sourceComponent: IPControllers { manager: form.manager; ipcHub: form.manager ? form.manager.ipcHub : null }
        }
        Item {
            MirobusStatus {
                objectName: "mirobusStatusPage"
                anchors.centerIn: parent
                manager: form.manager
                tavlexStatusBackend: form.manager ? form.manager.tavlexStatusBackendUnit : null
                visible: !!tavlexStatusBackend
            }
        }
        IOPortManagement { manager: form.manager }
        Item {
            UserProfileManagement { objectName: "profilesPage"; anchors.fill: parent; manager: form.manager; visible: !form.runningOffline }
        }
        Item {
            MIDIManagement { objectName: "externalControlPage"; anchors.fill: parent; manager: form.manager; visible: !form.runningOffline }
        }
    }
}
