// The selected zone: its strip on top with the selected box framed, below it the editor of the
// selected tab and, at the right, the tool column of that tab. One picker popup serves every
// tab. Clicking a box of the strip switches to its tab.
import QtQuick 2.15
import QtQuick.Layouts 1.15
import BrindletComponents 1.0
import BrindletEnums 1.0
import "qrc:/qml"
import "ZoneStripTables.js" as Tables

Item {
    id: form
    objectName: "selectedZoneForm"

    property var zoneBackend: null
    property int selectedTab: 0
    property var gridSelection: null
    // The box under the pointer (-1 none), set by the list's hover tracking.
    property int hoveredBox: -1
    // Where the strip lies, so that it lines up with the list's title row.
    property real stripX: 6
    property real stripWidth: width - 2 * stripX

    signal tabClicked(int tab)
    // The tool column's close cross, and its library button for this zone and an entry type.
    signal exitRequested()
    signal libraryRequested(int zone, var entryType)

    readonly property bool stereoLeft: zoneBackend ? !!zoneBackend.isStereoLHS : false
    readonly property var rhs: zoneBackend && stereoLeft ? zoneBackend.stereoRHSBackend : null
    readonly property var helpAnchors: [
        "Channels.htm#Channels.Zones.Name", "Channels.htm#Channels.Zones.Selector",
        "Channels.htm#Channels.Zones.Priority.Inputs", "Channels.htm#Channels.Zones.XPoint.Routing",
        "Channels.htm#Channels.Zones.Inserts", "Channels.htm#Channels.Zones.PEQ", "Channels.htm#Channels.Zones.GEQ",
        "Channels.htm#Channels.Zones.Comp", "Channels.htm#Channels.Zones.Delay", "Channels.htm#Channels.Zones.ANC",
        "Channels.htm#Channels.Zones.Level", "Channels.htm#Channels.Zones.Speaker.Processing",
        "Channels.htm#Channels.Zones.Outputs/Limiters"]

    function contextualHelpString() {
        return selectedTab >= 0 && selectedTab < helpAnchors.length ? helpAnchors[selectedTab] : "Channels.htm#Channels.Zones"
    }
    function meterOf(backend, name) { return backend ? backend[name] : null }

    // ---- the tool column's calls
    function copyResetMode(name) { return typeof name === "string" ? ChannelCopyResetMode[name] : name }
    function exitToChannelList() { exitRequested() }
    function applyReset(mode) {
        var b = systemManager.copyResetBackend
        if (zoneBackend && b && copyResetMode(mode) !== undefined)
            b.resetZoneElement(zoneBackend.channelNumber, copyResetMode(mode))
    }
    function applyCopyTo(mode) {
        var b = systemManager.copyResetBackend
        if (zoneBackend && b && gridSelection && copyResetMode(mode) !== undefined)
            gridSelection.openSelection(b.createZoneCopyToGridSelection(zoneBackend.channelNumber, copyResetMode(mode)))
    }
    function applyCopyFrom(mode) {
        var b = systemManager.copyResetBackend
        if (zoneBackend && b && gridSelection && copyResetMode(mode) !== undefined)
            gridSelection.openSelection(b.createZoneCopyFromGridSelection(zoneBackend.channelNumber, copyResetMode(mode)))
    }
    function openLibrary(type) { if (zoneBackend) libraryRequested(zoneBackend.channelNumber, type) }

    // The tool settings of each tab (every bypass is shown lit while the block is in).
    function toolsetFor(tab) {
        var z = zoneBackend
        if (!z)
            return null
        var comp = z.compressorBackend
        switch (tab) {
        case 0: return { bypassDriver: null, invertBypassDriver: true, showReset: false, showCopyTo: false,
                         showCopyFrom: false, copyMode: "", lhsMeter: null, rhsMeter: null, libraryEntryType: "LIBRARY_ENTRY_ZONE" }
        case 1: return { bypassDriver: null, invertBypassDriver: true, showReset: true, showCopyTo: true,
                         showCopyFrom: true, copyMode: "CHANNEL_COPY_SELECTOR", lhsMeter: null, rhsMeter: null,
                         libraryEntryType: "LIBRARY_ENTRY_SOURCE_SELECT" }
        case 3: return { bypassDriver: null, invertBypassDriver: true, showReset: false, showCopyTo: false,
                         showCopyFrom: false, copyMode: "", lhsMeter: z.meterPostMatrixDriver,
                         rhsMeter: meterOf(rhs, "meterPostMatrixDriver"), libraryEntryType: "" }
        case 4: return { bypassDriver: z.insertABypassDriver, invertBypassDriver: true, showReset: false,
                         showCopyTo: false, showCopyFrom: false, copyMode: "", lhsMeter: null, rhsMeter: null,
                         libraryEntryType: "" }
        case 5: return { bypassDriver: z.bandDriverInterface ? z.bandDriverInterface.bypassDriver : null,
                         invertBypassDriver: true, showReset: true, showCopyTo: true,
                         showCopyFrom: true, copyMode: "CHANNEL_COPY_PEQ", lhsMeter: z.meterPostPEQDriver,
                         rhsMeter: meterOf(rhs, "meterPostPEQDriver"), libraryEntryType: "LIBRARY_ENTRY_PEQ" }
        case 6: {
            var geq = z.geqFormBackend
            return { bypassDriver: geq ? geq.bypassDriver : null, invertBypassDriver: true, showReset: true,
                     showCopyTo: true, showCopyFrom: true, copyMode: "CHANNEL_COPY_GEQ",
                     lhsMeter: geq ? geq.meterOutputDriver : z.meterPostGEQDriver,
                     rhsMeter: geq ? geq.meterOutputRHSDriver : meterOf(rhs, "meterPostGEQDriver"),
                     // In parametric mode the block is the zone's second PEQ.
                     libraryEntryType: geq && geq.unitTypeIsGEQ === false ? { type: "LIBRARY_ENTRY_PEQ", primary: false }
                                                                          : "LIBRARY_ENTRY_GEQ" }
        }
        case 7: return { bypassDriver: comp ? comp.bypassDriver : null, invertBypassDriver: true, showReset: true,
                         showCopyTo: true, showCopyFrom: true, copyMode: "CHANNEL_COPY_COMP",
                         lhsMeter: z.meterPostCompDriver, rhsMeter: meterOf(rhs, "meterPostCompDriver"),
                         libraryEntryType: "LIBRARY_ENTRY_COMP" }
        case 8: return { bypassDriver: z.delayBypassDriver, invertBypassDriver: true, showReset: true,
                         showCopyTo: true, showCopyFrom: true, copyMode: "CHANNEL_COPY_DELAY", lhsMeter: null,
                         rhsMeter: null, libraryEntryType: "LIBRARY_ENTRY_DELAY" }
        case 9: return { bypassDriver: z.ambientCompensatorBackend ? z.ambientCompensatorBackend.bypassDriver : null,
                         invertBypassDriver: true, showReset: true, showCopyTo: true,
                         showCopyFrom: true, copyMode: "CHANNEL_COPY_ANC", lhsMeter: null, rhsMeter: null,
                         libraryEntryType: "LIBRARY_ENTRY_ANC" }
        case 10: return { bypassDriver: null, invertBypassDriver: true, showReset: false, showCopyTo: false,
                          showCopyFrom: false, copyMode: "", lhsMeter: z.meterPostFaderDriver,
                          rhsMeter: meterOf(rhs, "meterPostFaderDriver"), libraryEntryType: "" }
        case 11: {
            var ways = z.numberOfXOvers
            return { bypassDriver: null, invertBypassDriver: true, showReset: false, showCopyTo: false,
                     showCopyFrom: false, copyMode: "", lhsMeter: null, rhsMeter: null,
                     libraryEntryType: ways === 2 ? "LIBRARY_ENTRY_XOVER_2WAY" : ways === 3 ? "LIBRARY_ENTRY_XOVER_3WAY"
                                     : ways === 4 ? "LIBRARY_ENTRY_XOVER_4WAY" : "" }
        }
        default: return null
        }
    }

    ZoneStrip {
        id: strip
        objectName: "selectedZoneStrip"
        x: form.stripX
        y: 6
        width: form.stripWidth
        stripChannel: form.zoneBackend
        hoveredBox: form.hoveredBox

        MouseArea {
            anchors.fill: parent
            onClicked: {
                var tab = Tables.boxAt(mouse.x, strip.width)
                if (tab >= 0)
                    form.tabClicked(tab)
            }
        }
    }

    // The frame of the selected box: the zone's colour outside, a bright line inside.
    Rectangle {
        objectName: "selectedZoneFrame"
        x: strip.x + strip.boxX(form.selectedTab) - 5
        y: strip.y - 5
        width: Tables.widths[form.selectedTab] + 10
        height: strip.height + 10
        radius: 6
        color: "transparent"
        border.width: 5
        border.color: form.zoneBackend ? form.zoneBackend.colour : BrindletEnums.plainBright
        Rectangle {
            anchors.fill: parent
            anchors.margins: 5
            radius: 4
            color: "transparent"
            border.width: 1
            border.color: BrindletEnums.plainBright
        }
    }

    Item {
        id: editorArea
        objectName: "selectedZoneEditor"
        x: form.stripX
        y: strip.y + strip.height + 15
        width: form.width - toolset.width - form.stripX - 6
        height: form.height - y

        Loader {
            id: editor
            anchors.fill: parent
            sourceComponent: [nameTab, selectorTab, priorityTab, xpointTab, insertTab, peqTab, geqTab, compTab,
                              delayTab, ancTab, levelTab, speakerTab, outputsTab][Math.max(0, Math.min(12, form.selectedTab))]
        }
    }

    ChannelToolset {
        id: toolset
        anchors.right: parent.right
        y: editorArea.y
        height: editorArea.height
        activeToolset: form.toolsetFor(form.selectedTab)
    }

    Component {
        id: nameTab
        ChannelNamePanel { editorName: "zoneNameColourEdit"; driver: form.zoneBackend }
    }
    Component {
        id: selectorTab
        SourceSelector { zoneChannel: form.zoneBackend; gridSelection: form.gridSelection }
    }
    Component {
        id: priorityTab
        PriorityInputsForm { channelBackend: form.zoneBackend; gridSelection: form.gridSelection }
    }
    Component {
        id: xpointTab
        CrosspointStrips { channelBackend: form.zoneBackend; gridSelection: form.gridSelection }
    }
    Component {
        id: insertTab
        InsertForm { insertIndex: 0; channelBackend: form.zoneBackend; gridSelection: form.gridSelection }
    }
    Component {
        id: peqTab
        Item {
            PEQForm {
                objectName: "zonePEQForm"
                anchors.horizontalCenter: parent.horizontalCenter
                driver: form.zoneBackend && form.zoneBackend.bandDriverInterface ? form.zoneBackend.bandDriverInterface : null
            }
        }
    }
    Component {
        id: geqTab
        Item {
            GEQForm {
                objectName: "zoneGEQForm"
                x: 10; y: 0
                width: parent.width - 20
                height: parent.height - 6
                formBackend: form.zoneBackend ? form.zoneBackend.geqFormBackend : null
            }
        }
    }
    Component {
        id: compTab
        CompressorForm {
            backend: form.zoneBackend ? form.zoneBackend.compressorBackend : null
            gridPopup: form.gridSelection
        }
    }
    Component {
        id: delayTab
        Item {
            Delay {
                objectName: "delayForm"
                x: 20; y: 20
                channelBackend: form.zoneBackend
                delayUnitsDriver: typeof systemManager !== "undefined" ? systemManager.delaySettingsUnitZoneDriver : null
                delayTemperatureDriver: typeof systemManager !== "undefined" ? systemManager.delaySettingsTemperatureDriver : null
            }
        }
    }
    Component {
        id: ancTab
        AmbientCompensation {
            ambientCompensatorBackend: form.zoneBackend ? form.zoneBackend.ambientCompensatorBackend : null
            gridSelectionPopup: form.gridSelection
        }
    }
    Component {
        id: levelTab
        Item {
            LevelForm {
                id: level
                objectName: "zoneLevelForm"
                x: 20; y: 0
                height: Math.min(393, parent.height)
                channel: form.zoneBackend
            }
            // The balance of a stereo pair.
            Column {
                objectName: "zoneBalance"
                visible: form.stereoLeft
                anchors.left: level.right
                anchors.leftMargin: 40
                y: 20
                spacing: 10
                Row {
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Balance:"
                        color: BrindletEnums.plainBright
                        font.pixelSize: 16
                    }
                    BrindletValueEdit {
                        objectName: "zoneBalanceValue"
                        width: 80; height: 30
                        showBar: false
                        valueType: BrindletEnums.Balance
                        driver: form.zoneBackend ? form.zoneBackend.balanceDriver : null
                    }
                }
                BrindletSlider {
                    objectName: "zoneBalanceSlider"
                    width: 250; height: 30
                    valueType: BrindletEnums.Balance
                    driver: form.zoneBackend ? form.zoneBackend.balanceDriver : null
                }
            }
        }
    }
    Component {
        id: speakerTab
        XOvers { zone: form.zoneBackend; gridSelection: form.gridSelection }
    }
    Component {
        id: outputsTab
        ZoneOutputs {
            zoneChannelBackend: form.zoneBackend
            gridSelection: form.gridSelection
            onLibraryRequested: form.libraryRequested(zone, entryType)
        }
    }
}
