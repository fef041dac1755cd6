// The crosspoints of the Assign page, or in group mode its control groups.
import QtQuick 2.15

PlaceholderPage {
    property bool groupMode: false
    title: groupMode ? "Control Groups" : "XPoints"
    detail: systemManager.assignGrid ? "" : "Not connected to unit"
    function contextualHelpString() { return groupMode ? "Assign.htm#Assign.Control.Groups" : "Assign.htm#Assign.Crosspoints" }
}
