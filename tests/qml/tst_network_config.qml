import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The network configuration popup: OK only for a change (or a restart) with every shown value
// valid; applying sends what changed and keeps the values for the next opening.
Item {
    id: root
    width: 800
    height: 700

    SystemManagerStandIn {
        id: systemManager
        connectedUnitName: "Hall"
        connectedUnitIPAddress: "192.168.1.20"
        connectedUnitSubnet: "255.255.255.0"
        connectedUnitGateway: "192.168.1.1"
        connectedUnitDNS1: "192.168.1.1"
        connectedUnitDNS2: ""
    }

    NetworkConfig { id: config }

    TestCase {
        name: "NetworkConfig"
        when: windowShown

        function init() {
            systemManager.connectedToUnit = true
            systemManager.connectionStatusChanged()
            systemManager.calls = []
            config.showNetworkConfigPopup()
            tryVerify(function() { return config.opened })
        }
        function cleanup() { config.close() }

        function test_ok_enabling_data() {
            return [
                { tag: "unchanged", edit: {}, ok: false },
                { tag: "name changed", edit: { unitName: "Foyer" }, ok: true, note: true },
                { tag: "invalid name", edit: { unitName: "Bad/Name" }, ok: false, invalidName: true },
                { tag: "restart only", edit: { restartUnit: true }, ok: true, note: false },
                { tag: "address changed", edit: { ipAddress: "192.168.1.21" }, ok: true, note: true },
                { tag: "broadcast address", edit: { ipAddress: "192.168.1.255" }, ok: false },
                { tag: "invalid gateway", edit: { gateway: "192.168.1" }, ok: false },
                { tag: "second DNS given", edit: { dns2: "8.8.8.8" }, ok: true, note: true },
                { tag: "first DNS cleared", edit: { dns1: "" }, ok: true, note: true },
                { tag: "invalid DNS", edit: { dns2: "8.8" }, ok: false },
                // Under DHCP the addresses are hidden and not asked for.
                { tag: "DHCP with a bad hidden address", edit: { dhcpEnabled: true, ipAddress: "x" }, ok: true, note: true },
            ]
        }
        function test_ok_enabling(data) {
            for (var key in data.edit)
                config[key] = data.edit[key]
            var okButton = findChild(findChild(config.contentItem, "networkConfigOkCancel"), "okButton")
            compare(config.okEnabled, data.ok)
            compare(okButton.enabled, data.ok)
            compare(findChild(config.contentItem, "invalidNameText").visible, !!data.invalidName)
            compare(findChild(config.contentItem, "restartNoteText").visible, !!data.note)
        }

        function test_apply_sends_the_changes_and_keeps_them() {
            config.unitName = "Foyer"
            config.dns2 = "8.8.8.8"
            config.restartUnit = true
            mouseClick(findChild(findChild(config.contentItem, "networkConfigOkCancel"), "okButton"))
            verify(!config.opened)
            compare(systemManager.calls, [["changeUnitName", "Foyer"],
                                          ["changeNetworkConfig", false, "192.168.1.20", "255.255.255.0", "192.168.1.1", "192.168.1.1", "8.8.8.8"],
                                          ["requestUnitRestart"]])
            // Reopened: the applied values, the restart unticked, nothing to send.
            config.showNetworkConfigPopup()
            compare(config.unitName, "Foyer")
            compare(config.dns2, "8.8.8.8")
            verify(!config.restartUnit)
            verify(!config.okEnabled)

            // The same name as the unit's is not sent again.
            systemManager.calls = []
            config.unitName = "Hall"
            config.apply()
            compare(systemManager.callsOf("changeUnitName").length, 0)
            compare(systemManager.callsOf("changeNetworkConfig").length, 1)
            compare(systemManager.callsOf("requestUnitRestart").length, 0)
        }

        // Typed as a user types: spaces are part of a name (the default name has one).
        function test_a_typed_name_keeps_its_spaces() {
            var field = findChild(config.contentItem, "unitNameField")
            mouseClick(field)
            tryVerify(function() { return field.activeFocus })
            field.selectAll()
            var typed = "Main Hall 2"
            for (var i = 0; i < typed.length; ++i)
                keyClick(typed[i] === " " ? Qt.Key_Space : typed[i])
            compare(config.unitName, "Main Hall 2")
            verify(config.okEnabled)
        }

        // With the note shown, every control lies inside the popup's frame.
        function test_the_buttons_stay_inside_the_frame_with_the_note() {
            config.unitName = "Foyer"
            var note = findChild(config.contentItem, "restartNoteText")
            verify(note.visible)
            var buttons = findChild(config.contentItem, "networkConfigOkCancel")
            var bottom = buttons.mapToItem(config.background, 0, buttons.height).y
            var noteTop = note.mapToItem(config.background, 0, 0).y
            verify(bottom <= config.height, "buttons end at " + bottom + " of " + config.height)
            verify(noteTop + note.height <= buttons.mapToItem(config.background, 0, 0).y)
        }
    }
}
