// The control groups as a scrolling row of fader strips, with the selected group's name and
// colour and its member pickers below. Everything comes from the group backends.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: groupStrips
    objectName: "groupStrips"

    readonly property int stripPitch: 85
    readonly property int rowWidth: 700
    readonly property var groups: systemManager.groupBackends
    readonly property int groupCount: groups ? groups.count : 0
    readonly property var selectedGroup: groups && systemManager.selectedGroup >= 0
                                         && systemManager.selectedGroup < groupCount
                                         ? groups.get(systemManager.selectedGroup) : null
    readonly property real maxContentX: Math.max(0, groupCount * stripPitch - rowWidth)

    width: rowWidth
    height: 12 + 325 + 15 + 40 + 15 + 200

    function leftmostGroup() { return Math.floor(row.contentX / stripPitch + 0.0001) }
    function showGroupAtLeft(group) {
        row.contentX = Math.max(0, Math.min(maxContentX, group * stripPitch))
    }

    Connections {
        target: systemManager
        function onConnectionStatusChanged() { row.contentX = 0 }
    }

    ListView {
        id: row
        objectName: "groupStripsRow"
        y: 12
        width: groupStrips.rowWidth
        height: 325
        clip: true
        orientation: ListView.Horizontal
        spacing: groupStrips.stripPitch - 80
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.HorizontalFlick
        pressDelay: 0
        // Only as many views as show, reused as the row scrolls.
        cacheBuffer: 0
        model: groupStrips.groups
        delegate: ChannelStrip {
            objectName: "groupStrip" + index
            channel: model.qtObject !== undefined ? model.qtObject : model
            height: 325
            onClickedOnHeader: systemManager.groupSelected(channel.channelNumber)
        }
        WheelHandler {
            onWheel: {
                var d = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                row.contentX = Math.max(0, Math.min(groupStrips.maxContentX, row.contentX + (d > 0 ? -100 : 100)))
            }
        }
    }

    BrindletHorizontalScrollBar {
        id: scrollBar
        objectName: "groupStripsScrollBar"
        y: row.y + row.height + 15
        width: groupStrips.rowWidth
        height: 40
        from: 0
        to: groupStrips.maxContentX
        value: row.contentX
        onMoved: row.contentX = value
        onClickedLeft: groupStrips.showGroupAtLeft(Math.max(0, Math.ceil(row.contentX / groupStrips.stripPitch) - 1))
        onClickedRight: groupStrips.showGroupAtLeft(groupStrips.leftmostGroup() + 1)
    }

    GridSelectionTabs {
        id: pickerPopup
        objectName: "groupStripsPickerPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        Material.theme: Material.Dark
    }

    Rectangle {
        id: selectedArea
        objectName: "selectedGroupArea"
        y: scrollBar.y + scrollBar.height + 15
        width: groupStrips.rowWidth
        height: 200
        color: "transparent"
        border.color: BrindletEnums.plainBright
        border.width: 1
        radius: 4

        Text {
            objectName: "selectedGroupTitle"
            x: 10; y: 8
            text: "Selected Control Group: " + (systemManager.selectedGroup + 1)
            color: BrindletEnums.plainBright
            font.pixelSize: 18
        }
        NameColourEdit {
            objectName: "selectedGroupNameColour"
            x: 10; y: 40
            width: parent.width / 2 - 20
            height: parent.height - 50
            visible: groupStrips.selectedGroup !== null
            driver: groupStrips.selectedGroup
        }
        Column {
            x: parent.width / 2 + (parent.width / 2 - 150) / 2
            y: 40
            spacing: 10
            BrindletButton {
                objectName: "editAssignedInputsButton"
                width: 150; height: 35
                text: "Edit Assigned Inputs"
                enabled: groupStrips.selectedGroup !== null
                         && typeof groupStrips.selectedGroup.createInputAssignGrid === "function"
                onClicked: pickerPopup.openSelection(groupStrips.selectedGroup.createInputAssignGrid())
            }
            BrindletButton {
                objectName: "editAssignedZonesButton"
                width: 150; height: 35
                text: "Edit Assigned Zones"
                enabled: groupStrips.selectedGroup !== null
                         && typeof groupStrips.selectedGroup.createZoneAssignGrid === "function"
                onClicked: pickerPopup.openSelection(groupStrips.selectedGroup.createZoneAssignGrid())
            }
            Text {
                width: 150
                horizontalAlignment: Text.AlignHCenter
                text: "(For Crosspoint assignment use Assign Tab)"
                wrapMode: Text.WordWrap
                color: BrindletEnums.plainMid
                font.pixelSize: 12
            }
        }
    }
}
