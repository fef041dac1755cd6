import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The main window's own rules, against a stand-in "systemManager": the status-bar text, the
// recent and detected unit grids and what a click on a unit does, the tabs that need a
// connection, and the main dialog and time-sync question held back while busy.
Item {
    id: root
    width: 1024
    height: 768

    SystemManagerStandIn { id: systemManager }

    Component {
        id: unitComponent
        QtObject {
            property string unitName
            property string unitTypeString: "ZRX-64"
            property string version: "1.31"
            property bool requiresUpdate: false
            property bool isLaterVersionThanMe: false
            property string unitNameAndVersion: unitName + " (" + unitTypeString + "  V" + version + ")"
        }
    }
    Component {
        id: permissionsComponent
        QtObject {
            property var flags: []
            function hasPermission(which) { return flags[which] === true }
        }
    }

    Component {
        id: updaterComponent
        QtObject {
            property bool hasPackagedFirmware: true
            property bool addressAnswers: true
            property bool readyToUpdate: false
            property var calls: []
            // Answered when the test says, as the real check answers from beside the GUI thread.
            signal dottedAddressChecked(string unit, bool reachable)
            function checkDottedAddress(unit) { calls = calls.concat([["checkDottedAddress", unit]]) }
            function answer(unit) { dottedAddressChecked(unit, addressAnswers) }
            function uploadPackagedFirmware(unit, password) { calls = calls.concat([["uploadPackagedFirmware", unit, password]]) }
            function confirmUpdate() { calls = calls.concat([["confirmUpdate"]]) }
            function cancelUpdate() { calls = calls.concat([["cancelUpdate"]]) }
        }
    }

    Root { id: window }

    function unit(name, extra) {
        var properties = { unitName: name }
        for (var key in extra)
            properties[key] = extra[key]
        return unitComponent.createObject(root, properties)
    }
    function addUnit(model, name, extra) { model.append({ unitName: name, qtObject: unit(name, extra) }) }

    TestCase {
        name: "MainWindow"
        when: windowShown

        function find(name) { return findChild(window.contentItem, name) || findChild(window, name) }
        // The caption under a unit's button.
        function captionOf(button) { return button.parent.children[1].text }
        function popup(name) { return findChild(window, name) || findChild(window.contentItem, name) }
        // Dialogs are made when first opened: one not made yet is closed.
        function opened(name) { var dialog = popup(name); return !!dialog && dialog.opened }

        function init() {
            systemManager.isBusy = false
            systemManager.connectingToUnit = false
            systemManager.connectedToUnit = false
            systemManager.writingConfig = false
            systemManager.restoringConfig = false
            systemManager.currentUserPermissions = null
            systemManager.availableRecentUnits.clear()
            systemManager.availableUnitsExcludingRecent.clear()
            systemManager.unavailableRecentUnits = []
            systemManager.calls = []
            systemManager.connectionStatusChanged()
            for (var name of ["mainDialog", "timeSyncPopup", "loginDialog", "updateRequiredDialog", "updateDialog"]) {
                var dialog = popup(name)
                if (dialog)
                    dialog.close()
            }
            window.mainDialogPending = false
            window.timeSyncPending = false
            window.show()
            tryVerify(function() { return window.visible })
        }

        // The unit choice of the firmware update: a detected unit (preselected) or an address
        // the updater can reach, and packaged firmware; then the upload and the update dialog.
        function test_firmware_update_dialogs() {
            var updater = updaterComponent.createObject(root)
            systemManager.updaterBackend = updater
            systemManager.availableUnitsForConnection.clear()
            systemManager.availableUnitsForConnection.append({ unitName: "Hall", qtObject: unit("Hall") })
            systemManager.availableUnitsForConnection.append({ unitName: "Foyer", qtObject: unit("Foyer") })
            var page = find("systemPage")
            page.openUpdateRequiredDialog("Foyer")
            tryVerify(function() { return opened("updateRequiredDialog") })
            var dialog = popup("updateRequiredDialog"), next = popup("updateDialog")
            var start = find("updateStartButton")
            compare(find("updateUnitCombo").displayText, "Foyer (ZRX-64  V1.31)")
            verify(start.enabled)
            updater.hasPackagedFirmware = false
            verify(!start.enabled)
            verify(find("noFirmwareText").visible)
            updater.hasPackagedFirmware = true

            // By address: only a valid one, and only once the updater reached it.
            mouseClick(find("updateAddressRadio"))
            var field = find("updateAddressField")
            field.text = "10.0.0.255"
            verify(!start.enabled)
            field.text = "10.0.0.5"
            verify(start.enabled)
            updater.addressAnswers = false
            mouseClick(start)
            verify(dialog.opened)
            compare(updater.calls, [["checkDottedAddress", "10.0.0.5"]])
            // While the unit is tried the update cannot be started twice, and says so.
            verify(!start.enabled)
            verify(find("contactingUnitText").visible)
            updater.answer("10.0.0.5")
            verify(dialog.opened)
            verify(start.enabled)
            verify(!find("contactingUnitText").visible)
            updater.addressAnswers = true
            find("updatePasswordField").text = "pw"
            mouseClick(start)
            verify(dialog.opened)
            updater.answer("10.0.0.9")   // the answer of another address starts nothing
            verify(dialog.opened)
            updater.answer("10.0.0.5")
            verify(!dialog.opened)
            compare(updater.calls.slice(1), [["checkDottedAddress", "10.0.0.5"], ["uploadPackagedFirmware", "10.0.0.5", "pw"]])
            tryVerify(function() { return next.opened })
            compare(next.unitName, "10.0.0.5")
            // Not confirmed: closing cancels the update.
            next.close()
            compare(updater.calls[updater.calls.length - 1], ["cancelUpdate"])
            systemManager.updaterBackend = null
            systemManager.availableUnitsForConnection.clear()
        }

        function test_status_bar_text_data() {
            return [
                { tag: "connecting", state: { connectingToUnit: true, connectedUnitName: "Hall", connectionCompletionPercent: 42, writingConfig: true },
                  text: "Connecting to Hall\n(42%)" },
                { tag: "saving", state: { writingConfig: true, restoringConfig: true, configProgress: 7, connectedToUnit: true },
                  text: "Saving... (7%)" },
                { tag: "restoring", state: { restoringConfig: true, configProgress: 90, connectedToUnit: true },
                  text: "Restoring... (90%)" },
                { tag: "connected", state: { connectedToUnit: true, connectedUnitName: "Hall" }, text: "Connected to Hall" },
                { tag: "nothing", state: {}, text: "Not Connected" },
            ]
        }
        function test_status_bar_text(data) {
            var keys = ["connectingToUnit", "connectedToUnit", "writingConfig", "restoringConfig"]
            for (var k of keys)
                systemManager[k] = false
            for (var key in data.state)
                systemManager[key] = data.state[key]
            compare(find("statusBarConnectionText").text, data.text)
            systemManager.connectedUnitName = ""
        }

        function test_no_units_then_recent_and_other_units() {
            var noRecent = find("noRecentUnitsText"), noDetected = find("noDetectedUnitsText")
            verify(noRecent.visible)
            compare(noRecent.text, "No recent units")
            verify(noDetected.visible)
            compare(noDetected.text, "No units detected")
            verify(!find("recentUnitsGrid").visible)

            addUnit(systemManager.availableRecentUnits, "Hall")
            verify(!noRecent.visible)
            verify(find("recentUnitsGrid").visible)
            compare(noDetected.text, "No other units detected")
            addUnit(systemManager.availableUnitsExcludingRecent, "Foyer")
            verify(!noDetected.visible)
            verify(find("unitButton_Foyer"))
        }

        function test_unavailable_recent_unit_shows_not_online_and_does_nothing() {
            systemManager.unavailableRecentUnits = ["Attic"]
            var button = find("unitButton_Attic")
            verify(button)
            verify(!find("noRecentUnitsText").visible)
            compare(captionOf(button), "Not online")
            mouseClick(button)
            wait(0)
            verify(!opened("loginDialog"))
            verify(!opened("updateRequiredDialog"))
            verify(!opened("mainDialog"))
            compare(systemManager.calls.length, 0)
        }

        function test_click_on_a_unit_data() {
            return [
                { tag: "current", extra: {}, caption: "ZRX-64", opens: "loginDialog" },
                { tag: "update required", extra: { requiresUpdate: true }, caption: "ZRX-64, Update required",
                  opens: "updateRequiredDialog" },
                { tag: "later", extra: { requiresUpdate: true, isLaterVersionThanMe: true, version: "1.40" },
                  caption: "ZRX-64 (V1.40)", opens: "mainDialog",
                  message: "To connect to this unit, please use System Manager V1.40" },
            ]
        }
        function test_click_on_a_unit(data) {
            addUnit(systemManager.availableUnitsExcludingRecent, "Stage", data.extra)
            var button = find("unitButton_Stage")
            verify(button)
            // The list's layout is done on the next frame: click once the button is in view.
            tryVerify(function() { return button.parent.parent.parent.height > 0 })
            compare(captionOf(button), data.caption)
            mouseClick(button)
            tryVerify(function() { return opened(data.opens) })
            if (data.message)
                compare(find("mainDialogText").text, data.message)
            if (data.opens === "loginDialog") {
                var field = find("loginPasswordField")
                tryVerify(function() { return field.activeFocus })
                keyClick("s"); keyClick("e"); keyClick("c")
                keyClick(Qt.Key_Return)
                compare(systemManager.callsOf("connectToUnit"), [["connectToUnit", "Stage", "Admin", "sec"]])
                compare(field.text, "")
                verify(!opened("loginDialog"))
            }
        }

        function test_detected_grid_columns_data() {
            return [
                { tag: "12 units", count: 12, columns: 6, scale: 1.0 },
                { tag: "13 units", count: 13, columns: 8, scale: 0.75 },
            ]
        }
        function test_detected_grid_columns(data) {
            for (var i = 0; i < data.count; ++i)
                addUnit(systemManager.availableUnitsExcludingRecent, "U" + i)
            var grid = find("detectedUnitsGrid")
            compare(grid.columns, data.columns)
            compare(grid.scale, data.scale)
            verify(find("unitButton_U" + (data.count - 1)))
        }

        function test_tabs_need_a_connection_and_configure_the_permission() {
            var names = ["tabConfigure", "tabManage", "tabChannels", "tabAssign"]
            for (var n of names)
                verify(!find(n).enabled, n)
            verify(find("tabSystem").enabled)

            systemManager.currentUserPermissions = permissionsComponent.createObject(root, { flags: [false] })
            systemManager.connectedToUnit = true
            verify(!find("tabConfigure").enabled)
            for (var m of names.slice(1))
                verify(find(m).enabled, m)
            systemManager.currentUserPermissions = permissionsComponent.createObject(root, { flags: [true] })
            verify(find("tabConfigure").enabled)

            // The unit's status replaces the connect tab; a disconnection returns to it.
            mouseClick(find("tabChannels"))
            compare(window.tabBarIndex, 3)
            systemManager.connectedUnitName = "Hall"
            compare(find("connectedToText").text, "Connected To 'Hall'")
            find("systemTabBar").currentIndex = 2
            systemManager.connectedToUnit = false
            systemManager.connectionStatusChanged()
            compare(window.tabBarIndex, 0)
            compare(find("systemTabBar").currentIndex, 0)
            verify(find("connectPage").visible)
            systemManager.connectedUnitName = ""
        }

        // The indicator: an error replaces a notification, never the other way round; a click
        // shows the logs and hides it.
        // "Disconnect": at once when the manager has nothing to say, else after a confirmation.
        function test_disconnect_asks_only_when_the_manager_has_a_reason() {
            systemManager.connectedToUnit = true
            var button = find("disconnectButton")
            tryVerify(function() { return button.visible && button.width > 0 })
            mouseClick(button)
            compare(systemManager.callsOf("disconnectFromUnit").length, 1)
            verify(!opened("disconnectConfirmDialog"))

            systemManager.disconnectReason = "A show file is being saved."
            mouseClick(button)
            tryVerify(function() { return opened("disconnectConfirmDialog") })
            var confirm = popup("disconnectConfirmDialog")
            compare(confirm.messageText, "Disconnect?\n\nA show file is being saved.")
            compare(systemManager.callsOf("disconnectFromUnit").length, 1)
            confirm.done(true)
            compare(systemManager.callsOf("disconnectFromUnit").length, 2)
            systemManager.disconnectReason = ""
        }

        function test_error_and_notification_indicator() {
            var icon = find("indicatorIcon")
            verify(!icon.visible)
            systemManager.notificationOccurred()
            verify(icon.visible)
            compare(String(icon.source), "qrc:/Notification_Icon.png")
            systemManager.errorOccurred(3, "ERROR")
            compare(String(icon.source), "qrc:/Error_Icon.png")
            systemManager.notificationOccurred()
            compare(String(icon.source), "qrc:/Error_Icon.png")
            var spy = Qt.createQmlObject("import QtTest 1.15; SignalSpy { signalName: 'forceViewToLatestError' }", root)
            spy.target = systemManager
            mouseClick(icon)
            compare(spy.count, 1)
            verify(!icon.visible)
            // What the manager re-emits shows the System page's Logs tab.
            systemManager.forceViewToLatestError()
            compare(window.tabBarIndex, 0)
            compare(find("systemTabBar").currentIndex, 2)
            systemManager.notificationOccurred()
            systemManager.forceViewToLatestNotification()
            verify(!icon.visible)
            systemManager.forceViewToConnectionStatus()
            compare(find("systemTabBar").currentIndex, 0)
            spy.destroy()
        }

        function test_busy_holds_the_main_dialog_and_the_time_sync_waits_behind_it() {
            var overlay = popup("busyOverlay")
            systemManager.isBusy = true
            tryVerify(function() { return overlay.opened })
            systemManager.connectingToUnit = true
            var cancel = find("cancelConnectButton")
            verify(cancel.visible)
            mouseClick(cancel)
            compare(systemManager.callsOf("cancelConnection").length, 1)

            systemManager.showMainDialogSignal("Unable to connect to Hall (Timed out)", true)
            systemManager.unitTimeSyncNeededSignal()
            wait(0)
            verify(!opened("mainDialog"))
            verify(!opened("timeSyncPopup"))

            systemManager.connectingToUnit = false
            systemManager.isBusy = false
            tryVerify(function() { return opened("mainDialog") })
            var dialog = popup("mainDialog")
            verify(!overlay.visible)
            compare(find("mainDialogText").text, "Unable to connect to Hall (Timed out)")
            verify(!opened("timeSyncPopup"))

            // The main dialog survives the forced closing of popups; its OK lets the question through.
            systemManager.forceCloseAllPopups()
            verify(dialog.opened)
            mouseClick(find("mainDialogOkButton"))
            tryVerify(function() { return opened("timeSyncPopup") })
            var timeSync = popup("timeSyncPopup")
            verify(find("timeSyncText").text.indexOf("Unit time mismatch detected! Do you want to sync unit time?\n\nLocal time: ") === 0)
            timeSync.close()
        }
    }
}
