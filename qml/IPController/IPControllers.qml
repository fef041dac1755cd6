// The "Controllers" tab: the unit's own control surfaces and its controller slots. The right
// column picks the kind and the slot, the left column shows the slot's assignment and status,
// and the setup frame below draws the selected controller with the settings of its controls.
// The page is built afresh for every connection, so its remembered choices start over.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import Brindlet 1.0
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: page
    objectName: "ipControllersPage"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var ipcHub: null

    // The kinds as the unit numbers them.
    readonly property int rp6Type: 0
    readonly property int rp8Type: 1
    readonly property int rp1Type: 2
    readonly property int gpioType: 3
    readonly property int internalGPIOType: 4
    readonly property int levelSensingType: 5
    readonly property int frontPanelType: 6
    readonly property var kindNames: ["RP6", "RP8", "RP1", "GPIO", "Unit GPIO", "Unit Level Sensing", "Unit Front Panel"]
    readonly property var stateNames: ["Not Connected", "Connecting", "Updating", "Connected"]
    // The remote kinds of the tabs after "Unit", in tab order.
    readonly property var tabKinds: [rp1Type, rp6Type, rp8Type, gpioType]

    property int ipcType: internalGPIOType
    property bool isInternal: true
    property int ipcTypeInternal: internalGPIOType
    // The slot last chosen per remote kind, in tab order (RP1, RP6, RP8, GPIO).
    property var ipcIndexByType: [0, 0, 0, 0]

    readonly property bool runningOffline: !!manager && manager.isRunningOffline
    readonly property bool isLargestModel: !!manager && manager.connectedUnitType === ZRXUnitType.ZRX_64_BRINDLET
    readonly property bool hasFrontPanel: !!manager && manager.connectedToUnit &&
                                          (manager.connectedUnitType === ZRXUnitType.ZRX_32_TOVEMARK ||
                                           manager.connectedUnitType === ZRXUnitType.ZRX_16_DUNMOLE)

    // The status item of the hub's selected slot, or null.
    readonly property var selectedStatus: {
        if (!ipcHub || isInternal)
            return null
        var lists = ipcHub.ipcStatusManagerLists
        var t = ipcHub.ipcSelectedType
        if (!lists || t < 0 || t >= lists.count)
            return null
        var managers = lists.get(t).managers
        var i = ipcHub.ipcSelectedIndex
        return managers && i >= 0 && i < managers.count ? managers.get(i) : null
    }
    // The slot mirror the setup frame shows.
    readonly property var selectedMirror: isInternal ? (manager ? manager.internalGPIOManager : null)
                                                     : (ipcHub ? ipcHub.selectedUnitManager : null)
    readonly property var slotModel: {
        if (!ipcHub || isInternal)
            return null
        var lists = ipcHub.ipcStatusManagerLists
        return lists && ipcType >= 0 && ipcType < lists.count ? lists.get(ipcType).managers : null
    }

    function stateName(state) { return state >= 0 && state < stateNames.length ? stateNames[state] : "" }
    function slotRowText(index, status) {
        if (!status || !status.unitAssigned)
            return " " + (index + 1) + ": Not assigned"
        return " " + (index + 1) + ": " + status.unitName + " (" + stateName(status.unitState) + ")"
    }
    function selectionText() {
        if (isInternal)
            return kindNames[ipcType]
        if (!selectedStatus)
            return "None"
        return kindNames[ipcType] + " Slot " + (ipcHub.ipcSelectedIndex + 1)
    }
    // The title of the selected slot's simulator window.
    function simulatorTitle() {
        if (isInternal)
            return "Unit GPIO"
        return selectedStatus ? kindNames[ipcType] + " Slot " + (ipcHub.ipcSelectedIndex + 1) : "None"
    }

    function applyTab(tab) {
        if (tab === 0) {
            isInternal = true
            ipcType = ipcTypeInternal
            return
        }
        var kind = tabKinds[tab - 1]
        isInternal = false
        ipcType = kind
        if (ipcHub) {
            ipcHub.ipcManagerSelectionChanged(kind, ipcIndexByType[tab - 1])
            slotList.currentIndex = ipcHub.ipcSelectedIndex
        }
    }
    function chooseSlot(row) {
        slotList.currentIndex = row
        if (ipcHub)
            ipcHub.ipcManagerSelectionChanged(ipcType, row)
        var remembered = ipcIndexByType.slice()
        var tab = tabKinds.indexOf(ipcType)
        if (tab >= 0)
            remembered[tab] = row
        ipcIndexByType = remembered
    }
    function chooseUnitControl(kind) {
        ipcType = kind
        ipcTypeInternal = kind
        if (manager && manager.internalGPIOManager && typeof manager.internalGPIOManager.selectedSlotChanged === "function")
            manager.internalGPIOManager.selectedSlotChanged(kind, 0)
    }
    function openAssignmentGrid() {
        if (!ipcHub)
            return
        ipcAddressField.text = ""
        assignmentGrid.assigning = true
        assignmentGrid.openSelection(ipcHub.createIpcAvailableDevicesGrid())
    }
    function openSimulation() {
        if (typeof appRoot === "undefined")
            return
        if (isInternal && ipcType !== internalGPIOType) {
            var panel = appRoot.popoutWindowForFrontEnd()
            if (panel)
                panel.raise()
            else
                appRoot.createFrontPanelSimPopoutWindow(appRoot.x + 20, appRoot.y + 20)
            return
        }
        var popouts = manager ? manager.ipcPopoutManager : null
        if (!popouts || typeof popouts.addIPSimulator !== "function")
            return
        var sim = popouts.addIPSimulator(isInternal ? 0 : slotList.currentIndex, ipcType)
        if (!sim)
            return
        var window = appRoot.popoutWindowForSim(sim)
        if (window)
            window.raise()
        else
            appRoot.createIPSimPopoutWindow(appRoot.x + 20, appRoot.y + 20, simulatorTitle(), sim)
    }

    onSelectedStatusChanged: {
        nameDialog.close()
        networkDialog.close()
        if (selectedMirror && typeof selectedMirror.disableControlBeingConfigured === "function")
            selectedMirror.disableControlBeingConfigured()
    }
    onIpcHubChanged: {
        kindTabs.currentIndex = 0
        applyTab(0)
    }

    Connections {
        target: page.ipcHub
        ignoreUnknownSignals: true
        function onIpcAlreadyConnected() { reassignPopup.open() }
        function onUpdateIPCUnitListSignal() {
            if (assignmentGrid.opened && assignmentGrid.assigning)
                assignmentGrid.updateSelection(page.ipcHub.createIpcAvailableDevicesGrid())
        }
    }

    // A tab applies only once the user has stopped clicking through the tabs.
    Timer {
        id: tabTimer
        interval: 250
        onTriggered: page.applyTab(kindTabs.currentIndex)
    }

    component Label: Text {
        color: BrindletEnums.plainBright
        font.pixelSize: 14
        verticalAlignment: Text.AlignVCenter
    }

    // ---- the selection panel
    Rectangle {
        id: selectionPanel
        objectName: "ipcSelectionPanel"
        x: 10; y: 10
        width: page.width - rightColumn.width - 30
        height: 205
        color: BrindletEnums.formBackground
        radius: BrindletEnums.formBackgroundRadius

        Column {
            x: 15; y: 12
            spacing: 8
            Label {
                objectName: "ipcCurrentSelection"
                text: "Current selection: " + page.selectionText()
                font.pixelSize: 16
                color: BrindletEnums.tintBright
            }
            CheckBox {
                id: inhibitBox
                objectName: "ipcConnectionsInhibited"
                text: "Connections Inhibited (Offline mode)"
                visible: page.runningOffline && !page.isInternal
                checked: !!page.ipcHub && page.ipcHub.connectionsInhibited
                onToggled: {
                    if (page.ipcHub)
                        page.ipcHub.connectionsInhibited = checked
                    // The box goes on following the unit.
                    checked = Qt.binding(function() { return !!page.ipcHub && page.ipcHub.connectionsInhibited })
                }
                height: visible ? implicitHeight : 0
            }
            Row {
                spacing: 10
                visible: !page.isInternal
                Label { text: "Device assignment: "; height: 30; width: 140 }
                BrindletButton {
                    objectName: "ipcAssignmentButton"
                    width: 200; height: 30
                    elideText: true
                    showPopupIndicator: true
                    enabled: !!page.selectedStatus
                    text: page.selectedStatus && page.selectedStatus.unitAssigned ? page.selectedStatus.unitName : "Not assigned"
                    onClicked: page.openAssignmentGrid()
                }
            }
            Row {
                spacing: 10
                visible: !!page.selectedStatus && page.selectedStatus.unitAssigned
                Label { text: "Device status: "; height: 24; width: 140 }
                Label {
                    objectName: "ipcDeviceStatus"
                    height: 24
                    text: page.selectedStatus ? page.stateName(page.selectedStatus.unitState) : ""
                }
                Label {
                    objectName: "ipcDeviceError"
                    height: 24
                    visible: !!page.selectedStatus && page.selectedStatus.unitError
                    text: "Error"
                    color: "red"
                }
            }
            Row {
                spacing: 10
                readonly property bool shown: !!page.selectedStatus && page.selectedStatus.unitAssigned && page.selectedStatus.unitConnected
                visible: shown
                BrindletButton {
                    objectName: "ipcChangeNameButton"
                    width: 190; height: 30
                    text: "Change Controller Name"
                    onClicked: nameDialog.openFor(page.selectedMirror)
                }
                BrindletButton {
                    objectName: "ipcConfigureNetworkButton"
                    width: 220; height: 30
                    text: "Configure Controller Network"
                    onClicked: networkDialog.openFor(page.selectedMirror)
                }
            }
            // The front panel of the smaller models in a window of its own, at hand on the "Unit" tab.
            BrindletButton {
                objectName: "openFrontPanelButton"
                width: 160; height: 30
                text: "Front Panel"
                visible: page.isInternal && page.hasFrontPanel && typeof appRoot !== "undefined"
                onClicked: {
                    var at = mapToGlobal(0, 0)
                    appRoot.createFrontPanelSimPopoutWindow(at.x, Math.max(0, at.y - 260))
                }
            }
        }
    }

    // ---- the kinds and their slots
    Column {
        id: rightColumn
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 10
        width: 290
        spacing: 6

        BrindletTabBar {
            id: kindTabs
            objectName: "ipcKindTabs"
            width: parent.width
            onCurrentIndexChanged: tabTimer.restart()
            TabButton { objectName: "ipcTabUnit"; text: "Unit"; font.pixelSize: 13; leftPadding: 2; rightPadding: 2 }
            TabButton { objectName: "ipcTabRP1"; text: "RP1"; font.pixelSize: 13; leftPadding: 2; rightPadding: 2 }
            TabButton { objectName: "ipcTabRP6"; text: "RP6"; font.pixelSize: 13; leftPadding: 2; rightPadding: 2 }
            TabButton { objectName: "ipcTabRP8"; text: "RP8"; font.pixelSize: 13; leftPadding: 2; rightPadding: 2 }
            TabButton { objectName: "ipcTabGPIO"; text: "GPIO"; font.pixelSize: 13; leftPadding: 2; rightPadding: 2 }
        }

        BrindletListBox {
            id: slotList
            objectName: "ipcSlotList"
            width: parent.width
            height: page.height - kindTabs.height - 36
            visible: !page.isInternal
            model: page.slotModel
            delegate: Item {
                objectName: "ipcSlotRow" + index
                width: slotList.itemWidth
                height: 26
                readonly property var status: model.qtObject
                Text {
                    objectName: "ipcSlotRowText"
                    anchors.fill: parent
                    anchors.leftMargin: 2
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: BrindletEnums.plainBright
                    text: page.slotRowText(index, parent.status)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.chooseSlot(index)
                }
            }
        }

        BrindletListBox {
            id: unitList
            objectName: "ipcUnitList"
            width: parent.width
            height: 3 * 26 + 10
            visible: page.isInternal
            model: page.isLargestModel ? [" Unit GPIO", " Level Sensing"] : [" Unit GPIO", " Level Sensing", " Front Panel"]
            currentIndex: page.ipcTypeInternal - page.internalGPIOType
            delegate: Item {
                objectName: "ipcUnitRow" + index
                width: unitList.itemWidth
                height: 26
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 13
                    color: BrindletEnums.plainBright
                    text: modelData
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.chooseUnitControl(page.internalGPIOType + index)
                }
            }
        }
    }

    // ---- the setup frame
    IPCLayouts {
        id: layouts
        objectName: "ipcLayouts"
        x: 10
        anchors.top: selectionPanel.bottom
        anchors.topMargin: 10
        width: selectionPanel.width
        height: 400
        ipcType: page.ipcType
        mirror: page.selectedMirror
        hub: page.ipcHub
        manager: page.manager
        gridSelectionPopup: assignmentGrid
        onOpenSimulationRequested: page.openSimulation()
    }

    // ---- dialogs

    // The assignment grid, with a row below it to connect to a typed address instead.
    GridSelectionTabs {
        id: assignmentGrid
        objectName: "ipcAssignmentGrid"
        parent: Overlay.overlay
        Material.theme: Material.Dark
        Overlay.modal: Rectangle { color: "#99000000" }
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        // Set while the grid assigns a controller (it also shows the copy grids of the settings).
        property bool assigning: false
        onClosed: assigning = false
        contentHeight: (model ? model.height : 0) + 30 + (assigning ? connectRow.height + 30 : 0)

        Row {
            id: connectRow
            objectName: "ipcConnectByAddressRow"
            parent: assignmentGrid.contentItem
            anchors.bottom: parent ? parent.bottom : undefined
            anchors.bottomMargin: 24   // clear of the grid's hover text
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            height: 36
            spacing: 8
            visible: assignmentGrid.assigning
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Connect by IP Address"
                color: "white"
                font.pixelSize: 14
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 150; height: 30
                color: "transparent"
                border.color: "white"
                TextInput {
                    id: ipcAddressField
                    objectName: "ipcAddressField"
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    verticalAlignment: TextInput.AlignVCenter
                    maximumLength: 17
                    color: "white"
                    font.pixelSize: 14
                    clip: true
                    selectByMouse: true
                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: ipcAddressField.text === "" && !ipcAddressField.activeFocus
                        text: "Enter IP address"
                        color: BrindletEnums.plainDim
                        font.pixelSize: 14
                    }
                }
            }
            BrindletButton {
                objectName: "ipcConnectButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 80; height: 30
                text: "Connect"
                enabled: !!page.manager && page.manager.isIPAddressValid(ipcAddressField.text)
                onClicked: {
                    if (page.ipcHub)
                        page.ipcHub.setDevice(ipcAddressField.text)
                    assignmentGrid.closeAll()
                }
            }
        }
    }

    BrindletPopup {
        id: reassignPopup
        objectName: "ipcReassignPopup"
        parent: Overlay.overlay
        modal: true
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 20
        closePolicy: Popup.NoAutoClose
        background: Rectangle { color: "#000000"; border.color: BrindletEnums.tintMid; radius: 3 }
        contentItem: Column {
            spacing: 20
            Text {
                objectName: "ipcReassignText"
                text: "This IP Controller has already been assigned.\nClick ok to reassign it."
                color: "white"
                font.pixelSize: 14
            }
            BrindletOKCancel {
                objectName: "ipcReassignButtons"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: {
                    reassignPopup.close()
                    if (page.ipcHub)
                        page.ipcHub.reassignIPControllerAccepted(true)
                }
                onCancel: {
                    reassignPopup.close()
                    if (page.ipcHub)
                        page.ipcHub.reassignIPControllerAccepted(false)
                }
            }
        }
    }

    BrindletPopup {
        id: nameDialog
        objectName: "ipcNameDialog"
        parent: Overlay.overlay
        modal: true
        width: 350; height: 300
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 20
        background: Rectangle { color: "#000000"; border.color: BrindletEnums.tintMid; radius: 3 }
        property var mirror: null
        readonly property string current: mirror && mirror.assignedUnitName !== undefined ? mirror.assignedUnitName : ""
        readonly property bool nameRejected: !page.manager || !page.manager.isIPControllerNameValid(nameField.text)
        readonly property bool nameInUse: !page.ipcHub || page.ipcHub.isIPControllerNameCurrentlyInUse(nameField.text)
        readonly property bool nameValid: !nameRejected && !nameInUse
        function openFor(m) {
            mirror = m
            nameField.text = current
            open()
        }
        contentItem: Column {
            spacing: 16
            Text { text: "Change unit name"; color: BrindletEnums.tintBright; font.pixelSize: 18 }
            BrindletTextEdit {
                id: nameField
                objectName: "ipcNameField"
                width: 300
                label: "Name"
                labelWidth: 60
                boxWidth: 220
                maximumLength: 16
            }
            Text {
                objectName: "ipcNameWarning"
                visible: nameField.text !== nameDialog.current && !nameDialog.nameValid
                text: nameDialog.nameRejected ? "Invalid name" : "Name already in use."
                color: "red"
                font.pixelSize: 14
            }
            Item { width: 1; height: 40 }
            BrindletOKCancel {
                objectName: "ipcNameButtons"
                anchors.horizontalCenter: parent.horizontalCenter
                okEnabled: nameField.text !== nameDialog.current && nameDialog.nameValid
                onOk: {
                    if (nameDialog.mirror && typeof nameDialog.mirror.updateUnitName === "function")
                        nameDialog.mirror.updateUnitName(nameField.text)
                    nameDialog.close()
                }
                onCancel: nameDialog.close()
            }
        }
    }

    BrindletPopup {
        id: networkDialog
        objectName: "ipcNetworkDialog"
        parent: Overlay.overlay
        modal: true
        width: 400; height: 460
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 20
        background: Rectangle { color: "#000000"; border.color: BrindletEnums.tintMid; radius: 3 }
        property var mirror: null
        function value(name, fallback) { return mirror && mirror[name] !== undefined ? mirror[name] : fallback }
        function openFor(m) {
            mirror = m
            dhcpBox.checked = value("assignedUnitDHCPEnabled", false)
            httpBox.checked = value("assignedUnitHTTPEnabled", false)
            addressField.text = value("assignedUnitIPAddress", "")
            subnetField.text = value("assignedUnitSubnet", "")
            gatewayField.text = value("assignedUnitGateway", "")
            open()
        }
        readonly property bool changed: dhcpBox.checked !== value("assignedUnitDHCPEnabled", false)
                                        || httpBox.checked !== value("assignedUnitHTTPEnabled", false)
                                        || addressField.text !== value("assignedUnitIPAddress", "")
                                        || subnetField.text !== value("assignedUnitSubnet", "")
                                        || gatewayField.text !== value("assignedUnitGateway", "")
        contentItem: Column {
            spacing: 10
            Text { text: "Controller network settings"; color: BrindletEnums.tintBright; font.pixelSize: 18 }
            Text {
                objectName: "ipcNetworkControllerName"
                text: networkDialog.value("assignedUnitName", "")
                color: "white"
                font.pixelSize: 14
            }
            CheckBox { id: dhcpBox; objectName: "ipcDHCPEnabled"; text: "DHCP Enabled" }
            CheckBox { id: httpBox; objectName: "ipcHTTPEnabled"; text: "HTTP Enabled" }
            BrindletIPEdit { id: addressField; objectName: "ipcIPAddressField"; width: 340; label: "IP Address"; labelWidth: 90; boxWidth: 160 }
            BrindletIPEdit { id: subnetField; objectName: "ipcSubnetField"; width: 340; label: "Subnet"; labelWidth: 90; boxWidth: 160 }
            BrindletIPEdit { id: gatewayField; objectName: "ipcGatewayField"; width: 340; label: "Gateway"; labelWidth: 90; boxWidth: 160 }
            BrindletOKCancel {
                objectName: "ipcNetworkButtons"
                anchors.horizontalCenter: parent.horizontalCenter
                okEnabled: networkDialog.changed && addressField.addressValid && subnetField.addressValid && gatewayField.addressValid
                onOk: {
                    var m = networkDialog.mirror
                    if (m && typeof m.updateUnitConfig === "function")
                        m.updateUnitConfig(dhcpBox.checked, addressField.text, subnetField.text, gatewayField.text, httpBox.checked)
                    networkDialog.close()
                }
                onCancel: networkDialog.close()
            }
        }
    }
}
