// The grid selection popup the Configure and Manage pages share, centred on the window.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15

GridSelectionTabs {
    Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
    Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
    objectName: "gridSelectionPopup"
    anchors.centerIn: parent
}
