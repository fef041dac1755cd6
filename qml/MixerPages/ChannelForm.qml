// The Channels page: the tabs "Inputs", "Zones", "Control Groups" and "I/P Direct Outs" over
// their forms, and the library popup the input and zone forms open. Other pages jump to an
// input or a zone through the main window, which calls jumpToInputStrip or jumpToZoneStrip
// here. Any change of the connection brings the page back to the inputs.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtQuick.Layouts 1.15
import BrindletComponents 1.0
import BrindletEnums 1.0
import "qrc:/qml"

Item {
    id: channelForm
    objectName: "channelForm"

    property alias tabBarIndex: tabBar.currentIndex
    readonly property alias inputsForm: inputsForm
    readonly property alias zonesForm: zonesForm
    readonly property alias libraryPopup: libraryPopup
    readonly property alias levelPopup: levelPopup

    function goToInputStrip(input, column) {
        tabBar.currentIndex = 0
        inputsForm.goToInputStrip(input, column)
    }
    function goToZoneStrip(zone, column) {
        tabBar.currentIndex = 1
        if (typeof zonesForm.goToZoneStrip === "function")
            zonesForm.goToZoneStrip(zone, column)
    }
    function jumpToInputStrip(input, column) { goToInputStrip(input, column) }
    function jumpToZoneStrip(zone, column) { goToZoneStrip(zone, column) }
    function contextualHelpString() {
        switch (tabBar.currentIndex) {
        case 0: return inputsForm.contextualHelpString()
        case 1: return typeof zonesForm.contextualHelpString === "function" ? zonesForm.contextualHelpString()
                                                                          : "Channels.htm#Channels.Zones"
        case 2: return "Channels.htm#Channels.Control.Groups"
        default: return "Channels.htm#Channels.IP.Direct.Outs"
        }
    }
    // The preset library of one input (zone and crossover -1), zone or crossover way, for an
    // entry type: a LibraryEntryType value or its enumerator's name ("" for none), or an object
    // { type, way, primary } from a block that is a crossover way or a zone's second EQ.
    function openLibraryPopup(input, zone, xover, libraryType, isPrimaryPEQ) {
        var type = libraryType
        if (type !== null && typeof type === "object") {
            if (type.way !== undefined)
                xover = type.way
            if (type.primary !== undefined)
                isPrimaryPEQ = type.primary
            type = type.type
        }
        if (typeof type === "string")
            type = type === "" ? undefined : LibraryEntryType[type]
        if (type === undefined || type < 0 || type >= LibraryEntryType.NUMBER_OF_LIBRARY_ENTRY_TYPES)
            return
        libraryPopup.openLibrary(input, zone, xover, type, isPrimaryPEQ)
    }

    // The level dialog of an output or crossover way, for the pages of this page's tabs.
    function openLevelDialog(driver, meterDriver, meterDriverRHS, wayTitle, levelTitle, polarity) {
        levelPopup.openLevelDialog(driver, meterDriver, meterDriverRHS, wayTitle, levelTitle, polarity)
    }

    Connections {
        target: systemManager
        function onConnectionStatusChanged() { tabBar.currentIndex = 0 }
    }

    BrindletTabBar {
        id: tabBar
        objectName: "channelTabBar"
        width: parent.width
        Repeater {
            model: ["Inputs", "Zones", "Control Groups", "I/P Direct Outs"]
            TabButton {
                objectName: "channelTab" + index
                text: modelData
                font.pixelSize: 16
            }
        }
    }

    StackLayout {
        id: stack
        anchors.top: tabBar.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        currentIndex: tabBar.currentIndex
        InputsForm {
            id: inputsForm
            popupOpen: libraryPopup.opened || levelPopup.opened
            onLibraryRequested: channelForm.openLibraryPopup(input, -1, -1, entryType, true)
        }
        ZonesForm {
            id: zonesForm
            onLibraryRequested: channelForm.openLibraryPopup(-1, zone, -1, entryType, true)
        }
        GroupsForm { id: groupsForm }
        DirectOutForm { }
    }

    LibraryPopup {
        id: libraryPopup
        parent: Overlay.overlay
        Material.theme: Material.Dark
    }

    LevelPopup {
        id: levelPopup
        parent: Overlay.overlay
        focusReturn: channelForm
        Material.theme: Material.Dark
    }
}
