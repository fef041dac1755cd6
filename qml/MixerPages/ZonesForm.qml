// stand-in: zone replaces it.
// The Zones tab of the Channels page.
import QtQuick 2.15

ProcessingPlaceholder {
    objectName: "zonesForm"
    title: "Zones"
    function goToZoneStrip(zone, tab) {}
    function contextualHelpString() { return "Channels.htm#Channels.Zones" }
}
