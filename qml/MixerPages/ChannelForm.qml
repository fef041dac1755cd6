// stand-in: inpages replaces it.
// The Channels page: a tab bar over the inputs, zones, control groups and direct outputs.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: channelForm
    objectName: "channelForm"
    // 0 inputs, 1 zones, 2 control groups, 3 direct outputs.
    property alias tabBarIndex: tabBar.currentIndex
    property int selectedStrip: -1
    property var gridSelectionPopup: null

    function jumpToInputStrip(whichInput, whichTab) { tabBarIndex = 0; selectedStrip = whichInput }
    function jumpToZoneStrip(whichZone, whichTab) { goToZoneStrip(whichZone, whichTab) }
    function goToZoneStrip(whichZone, whichTab) {
        tabBarIndex = 1
        zonesForm.goToZoneStrip(whichZone, whichTab)
    }
    function contextualHelpString() {
        switch (tabBarIndex) {
        case 1: return zonesForm.contextualHelpString()
        case 2: return "Channels.htm#Channels.Control.Groups"
        case 3: return "Channels.htm#Channels.IP.Direct.Outs"
        default: return "Channels.htm#Channels.Inputs"
        }
    }

    Connections {
        target: typeof systemManager !== "undefined" ? systemManager : null
        ignoreUnknownSignals: true
        function onConnectionStatusChanged() { channelForm.tabBarIndex = 0 }
    }

    BrindletTabBar {
        id: tabBar
        objectName: "channelTabBar"
        width: parent.width
        font.pixelSize: 16
        TabButton { objectName: "channelTabInputs"; text: "Inputs" }
        TabButton { objectName: "channelTabZones"; text: "Zones" }
        TabButton { objectName: "channelTabGroups"; text: "Control Groups" }
        TabButton { objectName: "channelTabDirectOuts"; text: "I/P Direct Outs" }
    }

    StackLayout {
        anchors.top: tabBar.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: tabBar.currentIndex
        PlaceholderPage {
            title: "Inputs"
            detail: typeof systemManager !== "undefined" && systemManager.connectedToUnit
                    ? systemManager.unitNumberOfInputs + " inputs" : "Not connected to unit"
        }
        ZonesForm {
            id: zonesForm
            gridSelectionPopup: channelForm.gridSelectionPopup
        }
        PlaceholderPage { title: "Control Groups" }
        PlaceholderPage { title: "I/P Direct Outs" }
    }
}
