// The network configuration popup of the connected unit: name, DHCP, addresses and restart.
// It keeps the values read at the last connection and after each apply; OK is enabled when
// something differs from them (or the restart is ticked) and every shown value is valid.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0

BrindletPopup {
    id: networkConfig
    objectName: "networkConfigPopup"
    Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme

    // The values last read from the unit or applied.
    property string storedName: ""
    property bool storedDHCP: false
    property string storedIP: ""
    property string storedSubnet: ""
    property string storedGateway: ""
    property string storedDNS1: ""
    property string storedDNS2: ""

    property alias unitName: nameField.text
    property alias dhcpEnabled: dhcpBox.checked
    property alias ipAddress: ipField.text
    property alias subnet: subnetField.text
    property alias gateway: gatewayField.text
    property alias dns1: dns1Field.text
    property alias dns2: dns2Field.text
    property alias restartUnit: restartBox.checked

    readonly property bool nameValid: systemManager.isUnitNameValid(unitName)
    function addressValid(text, mayBeEmpty) {
        return (mayBeEmpty && text.length === 0) || systemManager.isIPAddressValid(text)
    }
    // The addresses are hidden under DHCP and then not asked for.
    readonly property bool addressesValid: dhcpEnabled
                                           || (addressValid(ipAddress, false) && addressValid(subnet, false)
                                               && addressValid(gateway, false) && addressValid(dns1, true)
                                               && addressValid(dns2, true))
    readonly property bool changed: unitName !== storedName || dhcpEnabled !== storedDHCP || ipAddress !== storedIP
                                    || subnet !== storedSubnet || gateway !== storedGateway || dns1 !== storedDNS1
                                    || dns2 !== storedDNS2 || restartUnit
    readonly property bool okEnabled: changed && nameValid && addressesValid

    function readFromUnit() {
        storedName = systemManager.connectedUnitName
        storedDHCP = systemManager.connectedUnitDHCPEnabled
        storedIP = systemManager.connectedUnitIPAddress
        storedSubnet = systemManager.connectedUnitSubnet
        storedGateway = systemManager.connectedUnitGateway
        storedDNS1 = systemManager.connectedUnitDNS1
        storedDNS2 = systemManager.connectedUnitDNS2
    }

    function showNetworkConfigPopup() {
        unitName = storedName
        dhcpEnabled = storedDHCP
        ipAddress = storedIP
        subnet = storedSubnet
        gateway = storedGateway
        dns1 = storedDNS1
        dns2 = storedDNS2
        restartUnit = false
        open()
    }

    function apply() {
        if (!okEnabled)
            return
        var restart = restartUnit
        storedDHCP = dhcpEnabled
        storedIP = ipAddress
        storedSubnet = subnet
        storedGateway = gateway
        storedDNS1 = dns1
        storedDNS2 = dns2
        var newName = unitName
        storedName = newName
        if (newName !== systemManager.connectedUnitName)
            systemManager.changeUnitName(newName)
        systemManager.changeNetworkConfig(storedDHCP, storedIP, storedSubnet, storedGateway, storedDNS1, storedDNS2)
        if (restart)
            systemManager.requestUnitRestart()
        close()
    }

    Connections {
        target: systemManager
        function onConnectionStatusChanged() {
            if (systemManager.connectedToUnit)
                networkConfig.readFromUnit()
        }
    }
    Component.onCompleted: if (systemManager.connectedToUnit) readFromUnit()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 400
    // As tall as its content: the restart note comes and goes.
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }

    component Label: Text {
        color: "white"
        font.pixelSize: 14
    }
    component AddressField: TextField {
        width: 200
        maximumLength: 15
        selectByMouse: true
        color: "white"
    }

    contentItem: Column {
        spacing: 10
        Text { text: "Set network configuration"; color: "white"; font.pixelSize: 18 }
        Label { text: "Unit Name" }
        TextField {
            id: nameField
            objectName: "unitNameField"
            width: 200
            maximumLength: 16
            selectByMouse: true
            color: "white"
        }
        Text {
            objectName: "invalidNameText"
            visible: !networkConfig.nameValid
            text: "Invalid unit name"
            color: "red"
            font.pixelSize: 13
        }
        CheckBox { id: dhcpBox; objectName: "dhcpCheckBox"; text: "DHCP Enabled" }
        Column {
            visible: !networkConfig.dhcpEnabled
            spacing: 4
            Label { text: "IP Address" }
            AddressField { id: ipField; objectName: "ipAddressField" }
            Label { text: "Subnet" }
            AddressField { id: subnetField; objectName: "subnetField" }
            Label { text: "Gateway" }
            AddressField { id: gatewayField; objectName: "gatewayField" }
            Label { text: "DNS1" }
            AddressField { id: dns1Field; objectName: "dns1Field" }
            Label { text: "DNS2" }
            AddressField { id: dns2Field; objectName: "dns2Field" }
        }
        CheckBox { id: restartBox; objectName: "restartCheckBox"; text: "Restart Unit" }
        Text {
            objectName: "restartNoteText"
            width: parent.width
            wrapMode: Text.WordWrap
            visible: networkConfig.okEnabled && !networkConfig.restartUnit
            text: "Note: changes will only take effect after unit is restarted"
            color: "orange"
            font.pixelSize: 13
        }
        BrindletOKCancel {
            objectName: "networkConfigOkCancel"
            anchors.right: parent.right
            okEnabled: networkConfig.okEnabled
            onOk: networkConfig.apply()
            onCancel: networkConfig.close()
        }
    }
}
