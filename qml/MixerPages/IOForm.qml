// The I/O patchbay of the Assign page.
import QtQuick 2.15

PlaceholderPage {
    title: "I/O Patchbay"
    detail: systemManager.ioGrid ? "" : "No patchbay for this unit"
    function contextualHelpString() { return "Assign.htm#Assign.IO.Patchbay" }
}
