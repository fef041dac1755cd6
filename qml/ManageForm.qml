import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import BrindletComponents 1.0
import Brindlet 1.0

// The "Manage" area: presets, preset crossfades, audio playback and scheduled events, one tab
// each.
Item {
    id: form
    objectName: "manageForm"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property alias tabBarIndex: tabBar.currentIndex
    property var gridSelectionPopup: null
    readonly property bool hasPlayback: !!manager && manager.connectedUnitHasPlayback

    // The help page of the visible page; "" when none applies.
    function contextualHelpString() {
        switch (tabBar.currentIndex) {
        case 0: return "Manage.htm#Manage.Presets"
        case 1: return "Manage.htm#Manage.Crossfades"
        case 2: return hasPlayback ? "Manage.htm#Manage.Playback" : ""
        case 3: return "Manage.htm#Manage.Events"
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
        objectName: "manageTabBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        TabButton { objectName: "manageTabPresets"; text: "Presets"; font.pixelSize: 16 }
        TabButton { objectName: "manageTabCrossfades"; text: "Preset Crossfades"; font.pixelSize: 16 }
        TabButton { objectName: "manageTabPlayback"; text: "Playback"; font.pixelSize: 16; enabled: form.hasPlayback }
        TabButton { objectName: "manageTabEvents"; text: "Events"; font.pixelSize: 16 }
    }

    StackLayout {
        anchors.top: tabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: tabBar.currentIndex

        SceneManager { manager: form.manager; gridSelectionPopup: form.gridSelectionPopup }
        SceneCrossfade { manager: form.manager }
        Item {
            AudioPlayback {
                objectName: "playbackPage"
                anchors.fill: parent
                anchors.margins: 50
                manager: form.manager
                visible: form.hasPlayback
            }
        }
        ScheduledEvents { manager: form.manager; gridSelectionPopup: form.gridSelectionPopup }
    }
}
