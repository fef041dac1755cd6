// The Channels page: the input and zone strips of the connected unit.
import QtQuick 2.15

PlaceholderPage {
    id: channelForm
    objectName: "channelForm"
    // 0 inputs, 1 zones.
    property int tabBarIndex: 0
    property int selectedStrip: -1
    title: "Channels"
    detail: systemManager.connectedToUnit
            ? systemManager.unitNumberOfInputs + " inputs, " + systemManager.numberOfZones + " zones"
            : "Not connected to unit"

    function jumpToInputStrip(whichInput, whichTab) { tabBarIndex = 0; selectedStrip = whichInput }
    function jumpToZoneStrip(whichZone, whichTab) { tabBarIndex = 1; selectedStrip = whichZone }
    function contextualHelpString() { return tabBarIndex === 0 ? "Channels.htm#Channels.Inputs" : "Channels.htm#Channels.Zones" }
}
