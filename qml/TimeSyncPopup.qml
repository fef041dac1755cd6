// "Sync the unit's clock to this computer?"; mismatch is the unit's own report of a drifted
// clock, while which the clocks' readouts are kept live.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import BrindletEnums 1.0

BrindletPopup {
    id: timeSyncPopup
    Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
    Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
    objectName: "timeSyncPopup"
    property bool mismatch: false
    readonly property var dateTime: systemManager.dateTimeManager
    readonly property string text: (mismatch ? "Unit time mismatch detected! Do you want to sync unit time?\n\n"
                                             : "Confirm sync to local time...\n\n")
                                   + "Local time: " + textOf("localTimeString") + "\n"
                                   + "Unit  time: " + textOf("unitTimeString")
    function textOf(name) {
        return dateTime && dateTime[name] !== undefined ? String(dateTime[name]) : ""
    }
    function setLiveUpdates(on) {
        if (dateTime && dateTime.liveUpdatesActive !== undefined)
            dateTime.liveUpdatesActive = on
    }
    parent: Overlay.overlay
    anchors.centerIn: parent
    dim: true
    z: 40
    width: Math.max(360, timeSyncContent.implicitWidth + 60)
    height: timeSyncContent.implicitHeight + 60
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }
    onOpened: if (mismatch) setLiveUpdates(true)
    onClosed: if (mismatch) setLiveUpdates(false)
    contentItem: Item {
        Column {
            id: timeSyncContent
            anchors.centerIn: parent
            spacing: 20
            Text {
                objectName: "timeSyncText"
                text: timeSyncPopup.text
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16
            }
            BrindletOKCancel {
                objectName: "timeSyncOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: {
                    systemManager.syncUnitToLocalTime()
                    timeSyncPopup.close()
                }
                onCancel: timeSyncPopup.close()
            }
        }
    }
}
