// The selected input: its row at the top with the current column framed, the panel of that
// column below it and the tool column at the right. Every panel that opens a picker uses the
// one picker popup of this form. Processing panels of later versions show a placeholder.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import BrindletEnums 1.0
import "qrc:/qml"

Item {
    id: selectedForm
    objectName: "selectedInputForm"

    property var channel: null
    property int column: 0
    property var columnX: []
    // Called by the tool column's close cross.
    signal exitRequested()
    // A click on a block of the selected row: the column under the pointer.
    signal columnClicked(int column)
    // The library popup of the Channels page, for this input and an entry type.
    signal libraryRequested(int input, int entryType)

    readonly property alias gridSelection: gridPopup
    readonly property alias strip: stripRow
    readonly property var partner: channel && channel.isStereoLHS ? channel.stereoRHSBackend : null

    // Library entry types of the columns; "none" hides the library button.
    readonly property var libraryEntry: ({ input: LibraryEntryType.LIBRARY_ENTRY_INPUT,
                                           gate: LibraryEntryType.LIBRARY_ENTRY_GATE,
                                           peq: LibraryEntryType.LIBRARY_ENTRY_PEQ,
                                           comp: LibraryEntryType.LIBRARY_ENTRY_COMP,
                                           delay: LibraryEntryType.LIBRARY_ENTRY_DELAY,
                                           none: LibraryEntryType.NUMBER_OF_LIBRARY_ENTRY_TYPES })
    // Copy and reset modes of the processing blocks.
    readonly property var copyMode: ({ gate: ChannelCopyResetMode.CHANNEL_COPY_GATE, peq: ChannelCopyResetMode.CHANNEL_COPY_PEQ,
                                        comp: ChannelCopyResetMode.CHANNEL_COPY_COMP, delay: ChannelCopyResetMode.CHANNEL_COPY_DELAY })

    function driverOf(owner, name) { return owner && owner[name] !== undefined ? owner[name] : null }
    function meterOf(name) { return driverOf(channel, name) }
    function partnerMeterOf(name) { return driverOf(partner, name) }

    // What the tool column shows for each column.
    readonly property var toolsets: {
        var c = channel
        var gate = driverOf(c, "gateBackend"), peq = driverOf(c, "bandDriverInterface"), comp = driverOf(c, "compressorBackend")
        var aecA = driverOf(c, "aecChannelInsertA"), aecB = driverOf(c, "aecChannelInsertB")
        var amm = driverOf(c, "ammInputBackend")
        var ammActive = amm && amm.ammPresence !== undefined && amm.ammPresence !== -1 && !amm.bypassed
        return [
            { libraryEntryType: libraryEntry.input },
            { lhsMeter: meterOf("meterPostDigitalAttenDriver"), rhsMeter: partnerMeterOf("meterPostDigitalAttenDriver"),
              libraryEntryType: libraryEntry.none },
            { bypassDriver: driverOf(gate, "bypassDriver"), invertBypassDriver: true, showReset: true, showCopyTo: true,
              showCopyFrom: true, copyMode: copyMode.gate, libraryEntryType: libraryEntry.gate },
            { bypassDriver: aecA ? null : meterOf("insertABypassDriver"), invertBypassDriver: true,
              lhsMeter: aecA ? driverOf(aecA, "meterReturnDriver") : null, libraryEntryType: libraryEntry.none },
            { bypassDriver: driverOf(peq, "bypassDriver"), invertBypassDriver: true, showReset: true, showCopyTo: true,
              showCopyFrom: true, copyMode: copyMode.peq, lhsMeter: meterOf("meterPostPEQDriver"),
              rhsMeter: partnerMeterOf("meterPostPEQDriver"), libraryEntryType: libraryEntry.peq },
            { bypassDriver: driverOf(comp, "bypassDriver"), invertBypassDriver: true, showReset: true, showCopyTo: true,
              showCopyFrom: true, copyMode: copyMode.comp, lhsMeter: meterOf("meterPostCompDriver"),
              rhsMeter: partnerMeterOf("meterPostCompDriver"), libraryEntryType: libraryEntry.comp },
            { bypassDriver: aecB ? null : meterOf("insertBBypassDriver"), invertBypassDriver: true,
              lhsMeter: aecB ? driverOf(aecB, "meterSendDriver") : null, libraryEntryType: libraryEntry.none },
            { bypassDriver: meterOf("delayBypassDriver"), invertBypassDriver: true, showReset: true, showCopyTo: true,
              showCopyFrom: true, copyMode: copyMode.delay, lhsMeter: meterOf("meterPostDelayDriver"),
              rhsMeter: partnerMeterOf("meterPostDelayDriver"), libraryEntryType: libraryEntry.delay },
            { bypassDriver: ammActive ? driverOf(amm, "onDriver") : null, invertBypassDriver: false,
              libraryEntryType: libraryEntry.none },
            { lhsMeter: meterOf("meterPostFaderDriver"), rhsMeter: partnerMeterOf("meterPostFaderDriver"),
              libraryEntryType: libraryEntry.none },
            { libraryEntryType: libraryEntry.none }
        ]
    }
    readonly property var helpAnchors: ["Channels.htm#Channels.Inputs.Name", "Channels.htm#Channels.Inputs.Input",
        "Channels.htm#Channels.Inputs.Gate.Ducker", "Channels.htm#Channels.Inputs.Inserts", "Channels.htm#Channels.Inputs.PEQ",
        "Channels.htm#Channels.Inputs.Comp", "Channels.htm#Channels.Inputs.Inserts", "Channels.htm#Channels.Inputs.Delay",
        "Channels.htm#Channels.Inputs.AMM", "Channels.htm#Channels.Inputs.Level", "Channels.htm#Channels.Inputs.XPoint.Routing"]

    function contextualHelpString() {
        if ((column === 3 && driverOf(channel, "aecChannelInsertA")) || (column === 6 && driverOf(channel, "aecChannelInsertB")))
            return "AEC.htm#AEC"
        return column >= 0 && column < helpAnchors.length ? helpAnchors[column] : "Channels.htm#Channels.Inputs"
    }

    // ---- the tool column's calls
    function exitToChannelList() { exitRequested() }
    function copyReset() { return systemManager.copyResetBackend }
    function applyReset(mode) {
        var b = copyReset()
        if (channel && b && typeof b.resetInputElement === "function")
            b.resetInputElement(channel.channelNumber, mode)
        else if (mode === copyMode.peq && driverOf(channel, "bandDriverInterface"))
            channel.bandDriverInterface.reset()
    }
    function applyCopyTo(mode) {
        var b = copyReset()
        if (channel && b && typeof b.createInputCopyToGridSelection === "function")
            gridPopup.openSelection(b.createInputCopyToGridSelection(channel.channelNumber, mode))
    }
    function applyCopyFrom(mode) {
        var b = copyReset()
        if (channel && b && typeof b.createInputCopyFromGridSelection === "function")
            gridPopup.openSelection(b.createInputCopyFromGridSelection(channel.channelNumber, mode))
    }
    function openLibrary(type) { if (channel) libraryRequested(channel.channelNumber, type) }

    InputStrip {
        id: stripRow
        objectName: "selectedInputStrip"
        width: parent.width
        channel: selectedForm.channel
        columnX: selectedForm.columnX.length ? selectedForm.columnX : columnPositions(width)
        framedColumn: selectedForm.column

        // A click on another block switches to its panel, as a click on its head does.
        MouseArea {
            objectName: "selectedInputStripArea"
            anchors.fill: parent
            onClicked: {
                var c = stripRow.columnAt(mouse.x)
                if (c >= 0)
                    selectedForm.columnClicked(c)
            }
        }
    }

    Item {
        id: panelArea
        objectName: "panelArea"
        y: stripRow.height + 15
        width: parent.width - toolset.width - 10
        height: parent.height - y

        Loader {
            id: panel
            objectName: "panel"
            anchors.fill: parent
            sourceComponent: [nameComponent, inputComponent, gateComponent, insertAComponent, peqComponent,
                              compComponent, insertBComponent, delayComponent, ammComponent, levelComponent,
                              xpointComponent][Math.max(0, Math.min(10, selectedForm.column))]
        }
    }

    ChannelToolset {
        id: toolset
        anchors.right: parent.right
        y: panelArea.y
        height: panelArea.height
        page: selectedForm
        activeToolset: selectedForm.channel ? selectedForm.toolsets[Math.max(0, Math.min(10, selectedForm.column))] : null
        noLibraryEntryType: selectedForm.libraryEntry.none
    }

    GridSelectionTabs {
        id: gridPopup
        objectName: "inputGridSelection"
        parent: Overlay.overlay
        Material.theme: Material.Dark
        Overlay.modal: Rectangle { color: "#99000000" }
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
    }

    Component {
        id: nameComponent
        ChannelNamePanel { driver: selectedForm.channel }
    }
    Component { id: inputComponent; Item { InputSource { x: 20; y: 10; inputChannelBackend: selectedForm.channel; gridPopup: selectedForm.gridSelection } } }
    Component {
        id: gateComponent
        GateForm { backend: selectedForm.channel ? selectedForm.channel.gateBackend : null; gridPopup: selectedForm.gridSelection }
    }
    Component {
        id: insertAComponent
        Loader {
            sourceComponent: selectedForm.channel && selectedForm.channel.aecChannelInsertA ? aecAComponent : insertAForm
            Component { id: insertAForm; InsertForm { insertIndex: 0; channelBackend: selectedForm.channel; gridSelection: gridPopup } }
            Component { id: aecAComponent; AECForm { inputChannelBackend: selectedForm.channel; gridPopup: gridPopup; isNearEnd: true } }
        }
    }
    Component {
        id: peqComponent
        Item {
            PEQForm {
                objectName: "inputPEQForm"
                anchors.horizontalCenter: parent.horizontalCenter
                driver: selectedForm.driverOf(selectedForm.channel, "bandDriverInterface")
            }
        }
    }
    Component {
        id: compComponent
        CompressorForm {
            backend: selectedForm.channel ? selectedForm.channel.compressorBackend : null
            gridPopup: selectedForm.gridSelection
        }
    }
    Component {
        id: insertBComponent
        Loader {
            sourceComponent: selectedForm.channel && selectedForm.channel.aecChannelInsertB ? aecBComponent : insertBForm
            Component { id: insertBForm; InsertForm { insertIndex: 1; channelBackend: selectedForm.channel; gridSelection: gridPopup } }
            Component { id: aecBComponent; AECForm { inputChannelBackend: selectedForm.channel; gridPopup: gridPopup; isNearEnd: false } }
        }
    }
    Component {
        id: delayComponent
        Item {
            Delay {
                x: 20; y: 10
                channelBackend: selectedForm.channel
                delayUnitsDriver: systemManager.delaySettingsUnitInputDriver
                delayTemperatureDriver: systemManager.delaySettingsTemperatureDriver
            }
        }
    }
    Component {
        id: ammComponent
        Item {
            AMMManager {
                anchors.horizontalCenter: parent.horizontalCenter
                gridSelection: gridPopup
                Component.onCompleted: {
                    var amm = selectedForm.channel ? selectedForm.channel.ammInputBackend : null
                    if (amm && amm.ammPresence >= 0)
                        selectedAMM = amm.ammPresence
                }
            }
        }
    }
    Component {
        id: levelComponent
        Item {
            LevelForm {
                anchors.centerIn: parent
                channel: selectedForm.channel
            }
        }
    }
    Component {
        id: xpointComponent
        Item {
            CrosspointStrips {
                anchors.centerIn: parent
                channelBackend: selectedForm.channel
                gridSelection: gridPopup
            }
        }
    }
}
