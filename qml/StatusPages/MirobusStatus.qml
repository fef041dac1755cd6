// The devices on one expander link of the connected unit: a tab per device with its product,
// cards, link mode, update state, audio sync and power supplies; the title says whether every
// device that reports sync is locked.
import QtQuick 2.15
import QtQuick.Controls 2.15
import ThemeColours 1.0

Item {
    id: page
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var tavlexStatusBackend: null
    // Shown for the expander behind a Mirobus option card rather than the unit's own port.
    property bool optionCardMirobus: false
    width: 700
    height: 500

    readonly property var devices: tavlexStatusBackend ? tavlexStatusBackend.deviceBackends : []
    readonly property bool hasConnections: !!tavlexStatusBackend && tavlexStatusBackend.hasConnections
    readonly property var selected: tabs.currentIndex >= 0 && tabs.currentIndex < devices.length
                                    ? devices[tabs.currentIndex] : null

    // Back to the first device when the list empties or the selection is past its end.
    onDevicesChanged: {
        if (devices.length === 0 || tabs.currentIndex >= devices.length)
            tabs.currentIndex = 0
    }

    Row {
        id: titleRow
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: Theme.panelGap
        spacing: Theme.minorSpacing
        Text {
            objectName: "mirobusTitle"
            text: page.optionCardMirobus ? "Mirobus Option Card" : "Mirobus"
            color: "white"
            font.pixelSize: 20
        }
        Image {
            objectName: "mirobusStatusIcon"
            visible: page.hasConnections
            width: 24; height: 24
            anchors.verticalCenter: parent.verticalCenter
            source: page.tavlexStatusBackend && page.tavlexStatusBackend.connectionsStatusGood
                    ? "qrc:/Tick_Icon.svg" : "qrc:/Icons/Red_cross.svg"
            sourceSize.width: 24; sourceSize.height: 24
        }
    }

    Text {
        objectName: "noDevicesText"
        anchors.centerIn: parent
        visible: !page.hasConnections
        text: "No devices present"
        color: "white"
        font.pixelSize: 16
    }

    TabBar {
        id: tabs
        objectName: "mirobusDeviceTabs"
        anchors.top: titleRow.bottom
        anchors.topMargin: Theme.panelGap
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.panelGap
        visible: page.devices.length > 0
        Repeater {
            model: page.devices.length
            TabButton {
                readonly property var device: page.devices[index]
                objectName: "mirobusDeviceTab" + index
                text: device ? (device.deviceType !== "" ? device.productType + "\n" + device.deviceType
                                                         : device.productType) : ""
                height: 48
                // Two lines, product over device role: the default label elides at the break.
                contentItem: Text {
                    text: parent.text
                    font: parent.font
                    color: "white"
                    opacity: parent.checked ? 1.0 : 0.7
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    lineHeight: 0.9
                }
            }
        }
    }

    Column {
        objectName: "mirobusDeviceDetails"
        visible: !!page.selected
        anchors.top: tabs.bottom
        anchors.topMargin: Theme.panelGap
        anchors.left: parent.left
        anchors.leftMargin: 2 * Theme.panelGap
        spacing: Theme.minorSpacing

        Text {
            objectName: "productText"
            text: "Product: " + (page.selected ? page.selected.productType : "")
            color: "white"; font.pixelSize: 16
        }
        Repeater {
            model: page.selected ? page.selected.ioCardDescriptions : []
            Text {
                text: "Card " + (index + 1) + ": " + modelData
                color: "white"; font.pixelSize: 16
            }
        }
        Text {
            objectName: "thruModeText"
            visible: text !== ""
            text: page.selected ? page.selected.thruMode : ""
            color: "white"; font.pixelSize: 16
        }
        Text {
            objectName: "updateStateText"
            visible: text !== ""
            text: page.selected ? page.selected.updateState : ""
            color: "white"; font.pixelSize: 16
        }
        Row {
            visible: !!page.selected && page.selected.showAudioSyncLocked
            spacing: Theme.minorSpacing
            Text { text: "Audio Sync"; color: "white"; font.pixelSize: 16 }
            Image {
                objectName: "audioSyncIcon"
                width: 20; height: 20
                source: page.selected && page.selected.audioSyncLocked ? "qrc:/Tick_Icon.svg" : "qrc:/Icons/Red_cross.svg"
                sourceSize.width: 20; sourceSize.height: 20
            }
        }
        Text {
            objectName: "psu1Text"
            visible: !!page.selected && page.selected.showPSUStatus
            text: "PSU1 Status: " + (page.selected && page.selected.psu1Good ? "Good" : "Fail/Not Present")
            color: "white"; font.pixelSize: 16
        }
        Text {
            objectName: "psu2Text"
            visible: !!page.selected && page.selected.showPSUStatus && page.selected.psu2Present
            text: "PSU2 Status: " + (page.selected && page.selected.psu2Good ? "Good" : "Fail/Not Present")
            color: "white"; font.pixelSize: 16
        }
    }
}
