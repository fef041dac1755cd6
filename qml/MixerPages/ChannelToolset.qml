// The tool column at the right of a selected channel's panel: close, the block's "IN" switch,
// its meters and the reset, copy and library buttons, each as the active toolset says. The
// page that places it supplies exitToChannelList, applyReset, applyCopyTo, applyCopyFrom and
// openLibrary. A hidden button keeps its place, so the others do not move between tabs.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: toolset
    objectName: "channelToolset"

    // An object with bypassDriver, invertBypassDriver, showReset, showCopyTo, showCopyFrom,
    // copyMode, lhsMeter, rhsMeter and libraryEntryType; null or {} for none.
    property var activeToolset: null
    // The library entry type that stands for "no library" (the number of entry types).
    property int noLibraryEntryType: -1
    property var page: parent

    readonly property bool active: activeToolset !== null && activeToolset !== undefined
                                   && Object.keys(activeToolset).length > 0
    function flag(name) { return active && !!activeToolset[name] }
    function field(name) { return active && activeToolset[name] !== undefined ? activeToolset[name] : null }
    readonly property var bypassDriver: field("bypassDriver")
    readonly property var lhsMeter: field("lhsMeter")
    readonly property var rhsMeter: field("rhsMeter")
    readonly property bool showLibrary: active && activeToolset.libraryEntryType !== undefined
                                        && activeToolset.libraryEntryType !== null
                                        && activeToolset.libraryEntryType !== noLibraryEntryType
                                        && activeToolset.libraryEntryType !== ""

    width: active ? 100 : 0
    visible: active

    Rectangle {
        anchors.fill: parent
        color: BrindletEnums.formBackground
        radius: 5
    }

    // Close: back to the list.
    MouseArea {
        objectName: "toolsetClose"
        width: 30; height: 30
        anchors.right: parent.right
        anchors.top: parent.top
        onClicked: toolset.page.exitToChannelList()
        Canvas {
            anchors.centerIn: parent
            width: 15; height: 15
            onPaint: {
                var c = getContext("2d")
                c.reset()
                c.strokeStyle = parent.containsMouse ? BrindletEnums.tintBright : "white"
                c.lineWidth = 2
                c.beginPath()
                c.moveTo(1, 1); c.lineTo(14, 14)
                c.moveTo(14, 1); c.lineTo(1, 14)
                c.stroke()
            }
        }
    }

    BrindletToggleButton {
        id: inButton
        objectName: "toolsetIn"
        y: 36
        anchors.horizontalCenter: parent.horizontalCenter
        width: 60; height: 30
        text: "IN"
        visible: toolset.bypassDriver !== null
        driver: toolset.bypassDriver
        invertDriver: toolset.flag("invertBypassDriver")
    }

    Item {
        id: meterArea
        readonly property real topY: inButton.y + inButton.height + 10
        readonly property real bottomY: buttons.y - 10
        y: topY + (bottomY - topY) * 0.1
        height: Math.max(0, (bottomY - topY) * 0.8)
        width: parent.width
        BrindletMeter {
            objectName: "toolsetLeftMeter"
            x: 45 - width
            width: 20
            height: parent.height
            labelScale: true
            visible: toolset.lhsMeter !== null
            driver: toolset.lhsMeter
        }
        BrindletMeter {
            objectName: "toolsetRightMeter"
            x: 55
            width: 20
            height: parent.height
            scaleMarker: true
            visible: toolset.rhsMeter !== null
            driver: toolset.rhsMeter
        }
    }

    Column {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 10
        BrindletButton {
            objectName: "toolsetReset"
            width: 80; height: 30
            text: "Reset"
            opacity: toolset.flag("showReset") ? 1 : 0
            enabled: toolset.flag("showReset")
            onClicked: toolset.page.applyReset(toolset.field("copyMode"))
        }
        BrindletButton {
            objectName: "toolsetCopyTo"
            width: 80; height: 30
            text: "Copy To..."
            opacity: toolset.flag("showCopyTo") ? 1 : 0
            enabled: toolset.flag("showCopyTo")
            onClicked: toolset.page.applyCopyTo(toolset.field("copyMode"))
        }
        BrindletButton {
            objectName: "toolsetCopyFrom"
            width: 80; height: 30
            text: "Copy From..."
            opacity: toolset.flag("showCopyFrom") ? 1 : 0
            enabled: toolset.flag("showCopyFrom")
            onClicked: toolset.page.applyCopyFrom(toolset.field("copyMode"))
        }
        BrindletButton {
            objectName: "toolsetLibrary"
            width: 80; height: 30
            text: "Library"
            opacity: toolset.showLibrary ? 1 : 0
            enabled: toolset.showLibrary
            onClicked: toolset.page.openLibrary(toolset.activeToolset.libraryEntryType)
        }
    }
}
