import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The "Configure" and "Manage" areas over a stand-in system manager: what a user without the
// configuration permission sees, which options are offered on which unit, and the show-file
// save, restore and template flows with the busy state they leave behind.
Item {
    id: root
    width: 1024
    height: 760

    QtObject {
        id: permissions
        property bool config: true
        function hasPermission(which) { return which === 0 && config }
    }

    QtObject {
        id: manager
        property bool isBusy: false
        property bool isRunningOffline: false
        property bool isDebugApp: false
        property bool connectedToUnit: true
        property string connectedUnitName: "Unit A"
        property bool connectedUnitSupportsMirobus: false
        property bool connectedUnitHasPlayback: true
        property var currentUserPermissions: permissions
        property var audioSyncLockDriver: null
        property var clockSourceSelectorDriver: null
        property var emailNotificationBackend: null
        property var ipcHub: null
        property var tavlexStatusBackendUnit: null
        property var templateConfigList: ["Bar.cfg", "Club.cfg"]
        property int numberOfZones: 2
        property int unitNumberOfMixes: 16
        property var inputStereos: [false, true, false, true]
        property int available: 0
        property int options: 0
        property var calls: []
        // The file dialogs' folders asked for and kept, by dialog name.
        property var folderCalls: []
        signal forceCloseAllPopups()
        signal showRestoreConfigOptions()
        signal connectionStatusChanged()
        signal numberOfSpareChannelsChanged()
        function zonesStereoConfig() { return [false, false, false, false, false, false, false, false] }
        function zonesXOverConfig() { return [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0] }
        function setZonesConfig(z, s, w) { calls.push("setZonesConfig") }
        function inputsStereoConfig() { return inputStereos }
        function setInputsStereoConfig(values) { calls.push("setInputsStereoConfig " + JSON.stringify(values)) }
        function availableWriteConfigOptions() { return available }
        function configOptions() { return options }
        function writeConfig(url, opts) { calls.push("writeConfig " + url + " " + opts) }
        function restoreConfig(url) { calls.push("restoreConfig " + url) }
        function continueRestoreConfig(opts) { calls.push("continueRestoreConfig " + opts) }
        function cancelRestoreConfig() { calls.push("cancelRestoreConfig"); isBusy = false }
        function restoreTemplateConfig(i) { calls.push("restoreTemplateConfig " + i) }
        function createOutputPolaritySelection() { return null }
        function fileNameForQUrl(url) { var s = String(url); return s.substring(s.lastIndexOf("/") + 1) }
        function fileDialogFolder(name) { folderCalls.push("folder " + name); return "file:///home/user/Shows" }
        function rememberFileDialogFolder(name, url) { folderCalls.push("remember " + name + " " + url) }
    }

    ConfigureForm { id: configure; manager: manager; width: 1000; height: 700 }
    // Under the configure area, so that clicks reach the configure area.
    ManageForm { id: manage; manager: manager; width: 1000; height: 700; z: -1 }

    TestCase {
        name: "ConfigurePages"
        when: windowShown

        property var unit: configure.unitPage

        function init() {
            manager.calls = []
            manager.folderCalls = []
            manager.isBusy = false
            manager.isRunningOffline = false
            manager.isDebugApp = false
            manager.connectedUnitSupportsMirobus = false
            manager.connectedUnitHasPlayback = true
            manager.available = 0
            manager.options = 0
            permissions.config = true
            configure.tabBarIndex = 0
        }
        function button(name) { return findChild(configure, name) }
        function inPopup(popup, name) { return findChild(popup.contentItem, name) }
        function popup(name) { return findChild(unit, name) }
        // The page's file dialogs are Qt's own: what the page asks of them. The answer a user
        // gives in them is driven through the real dialogs by the main-window tests.
        function fileDialog(name, title, existing) {
            var files = popup(name)
            verify(files !== null, name)
            tryCompare(files, "visible", true)
            compare(files.title, title)
            compare(files.selectExisting, existing)
            compare(files.nameFilters, ["Configuration files (*.cfg)"])
            return files
        }

        function test_permission_hides_the_area_and_closes_the_stereo_dialog() {
            verify(findChild(configure, "configureTabBar").visible)
            verify(findChild(configure, "configureFormArea").visible)
            unit.showInputStereosPopup()
            var stereos = popup("inputStereosPopup")
            tryCompare(stereos, "opened", true)
            permissions.config = false
            verify(!findChild(configure, "configureTabBar").visible)
            verify(!findChild(configure, "configureFormArea").visible)
            tryCompare(stereos, "visible", false)
            compare(configure.contextualHelpString(), "")
        }

        function test_offered_options_data() {
            return [
                { tag: "network unit", offline: false, debug: false, mirobus: false, playback: true },
                { tag: "offline unit", offline: true, debug: false, mirobus: false, playback: true },
                { tag: "debug build, Mirobus unit", offline: false, debug: true, mirobus: true, playback: true },
                { tag: "unit without playback", offline: false, debug: false, mirobus: false, playback: false },
            ]
        }
        function test_offered_options(data) {
            manager.isRunningOffline = data.offline
            manager.isDebugApp = data.debug
            manager.connectedUnitSupportsMirobus = data.mirobus
            manager.connectedUnitHasPlayback = data.playback
            compare(button("networkButton").enabled, !data.offline)
            compare(button("unitTimeButton").enabled, !data.offline)
            compare(button("configureTabProfiles").enabled, !data.offline)
            compare(button("configureTabExternalControl").enabled, !data.offline)
            compare(button("configureTabMirobus").enabled, data.mirobus)
            compare(button("outputPolarityButton").visible, data.debug)
            compare(findChild(manage, "manageTabPlayback").enabled, data.playback)
            manage.tabBarIndex = 2
            compare(findChild(manage, "playbackPage").visible, data.playback)
            compare(manage.contextualHelpString(), data.playback ? "Manage.htm#Manage.Playback" : "")
            manage.tabBarIndex = 0
        }

        function test_connection_change_returns_to_the_first_tab() {
            configure.tabBarIndex = 3
            manage.tabBarIndex = 3
            compare(configure.contextualHelpString(), "Configure.htm#Configure.IO.Port")
            manager.connectionStatusChanged()
            compare(configure.tabBarIndex, 0)
            compare(manage.tabBarIndex, 0)
            compare(configure.contextualHelpString(), "Configure.htm#Configure.Unit")
        }

        function test_input_stereo_pairs_round_trip() {
            unit.showInputStereosPopup()
            var stereos = popup("inputStereosPopup")
            tryCompare(stereos, "opened", true)
            waitForRendering(stereos.contentItem)
            compare(unit.inputStereoValues(), [false, true, false, true])
            compare(inPopup(stereos, "inputStereoToggle_1").text, "3/4")
            mouseClick(inPopup(stereos, "inputStereoToggle_0"))
            mouseClick(inPopup(stereos, "okButton"))
            compare(manager.calls, ["setInputsStereoConfig [true,true,false,true]"])
            tryCompare(stereos, "visible", false)
        }

        // Save: the page is busy while the file is chosen; nothing optional on the unit skips
        // the options; the options offer only what the unit has.
        function test_save_flow_data() {
            return [
                { tag: "rejected", available: 0, accept: false, tick: [], expect: [], busy: false },
                { tag: "nothing optional", available: 0, accept: true, tick: [], expect: ["writeConfig file:///home/user/Documents/show.cfg 0"], busy: true },
                { tag: "audio and controller offered, audio ticked", available: 5, accept: true, tick: ["saveAudioBox"], expect: ["writeConfig file:///home/user/Documents/show.cfg 1"], busy: true },
                { tag: "both ticked", available: 5, accept: true, tick: ["saveAudioBox", "saveCustomControllerBox"], expect: ["writeConfig file:///home/user/Documents/show.cfg 5"], busy: true },
                { tag: "options cancelled", available: 1, accept: true, tick: ["cancel"], expect: [], busy: false },
            ]
        }
        function test_save_flow(data) {
            manager.available = data.available
            mouseClick(button("saveConfigButton"))
            verify(manager.isBusy)
            var files = fileDialog("saveConfigFileDialog", "Select name for config save", false)
            compare(files.defaultSuffix, "cfg")
            files.close()
            if (data.accept)
                unit.saveFileChosen("file:///home/user/Documents/show.cfg")
            else
                files.rejected()
            var options = popup("saveOptionsPopup")
            if (data.available !== 0 && data.accept) {
                tryCompare(options, "opened", true)
                compare(inPopup(options, "saveAudioBox").visible, (data.available & 1) !== 0)
                compare(inPopup(options, "saveCustomControllerBox").visible, (data.available & 4) !== 0)
                for (var i = 0; i < data.tick.length; ++i) {
                    if (data.tick[i] === "cancel")
                        mouseClick(inPopup(options, "cancelButton"))
                    else
                        inPopup(options, data.tick[i]).checked = true
                }
                if (data.tick.indexOf("cancel") < 0)
                    mouseClick(inPopup(options, "okButton"))
                tryCompare(options, "visible", false)
            }
            compare(manager.calls, data.expect)
            compare(manager.isBusy, data.busy)
            manager.isBusy = false
        }

        function test_restore_asks_for_an_existing_file_and_a_cancel_restores_nothing() {
            mouseClick(button("restoreConfigButton"))
            verify(manager.isBusy)
            var files = fileDialog("restoreConfigFileDialog", "Select config file to restore", true)
            compare(manager.folderCalls, ["folder showFiles"])
            files.close()
            files.rejected()
            verify(!manager.isBusy)
            compare(manager.calls, [])
            compare(manager.folderCalls.length, 2)
            verify(manager.folderCalls[1].indexOf("remember showFiles ") === 0, manager.folderCalls[1])
        }

        // A chosen show or template replaces the unit's settings only once the user confirms;
        // any other way out leaves the unit alone and, for a file, ends the busy state.
        function test_restore_is_confirmed_first_data() {
            return [
                { tag: "file, confirmed", template: false, answer: "okButton", expect: ["restoreConfig file:///home/user/Shows/Bar show.cfg"], busy: true },
                { tag: "file, cancelled", template: false, answer: "cancelButton", expect: [], busy: false },
                { tag: "file, closed by the application", template: false, answer: "force", expect: [], busy: false },
                { tag: "template, confirmed", template: true, answer: "okButton", expect: ["restoreTemplateConfig 1"], busy: false },
                { tag: "template, cancelled", template: true, answer: "cancelButton", expect: [], busy: false },
            ]
        }
        function test_restore_is_confirmed_first(data) {
            if (data.template) {
                mouseClick(button("templateConfigButton"))
                var templates = popup("templatePopup")
                tryCompare(templates, "opened", true)
                findChild(templates.contentItem, "templateList").currentIndex = 1
                mouseClick(inPopup(templates, "templateRestoreButton"))
                tryCompare(templates, "visible", false)
            } else {
                mouseClick(button("restoreConfigButton"))
                var files = fileDialog("restoreConfigFileDialog", "Select config file to restore", true)
                files.close()
                unit.restoreFileChosen("file:///home/user/Shows/Bar show.cfg")
            }
            var confirm = popup("restoreConfirmPopup")
            tryCompare(confirm, "opened", true)
            compare(inPopup(confirm, "restoreConfirmText").text,
                    "Restore \"" + (data.template ? "Club.cfg" : "Bar show.cfg") + "\"?\n\n"
                    + "All of the unit's current settings will be replaced by the configuration's.")
            compare(manager.calls, [])
            if (data.answer === "force")
                confirm.close()
            else
                mouseClick(inPopup(confirm, data.answer))
            tryCompare(confirm, "visible", false)
            compare(manager.calls, data.expect)
            compare(manager.isBusy, data.busy)
        }

        function test_restore_options_data() {
            return [
                { tag: "audio from a ZRX-32, ticked", options: 1 | 32, tick: ["restoreAudioBox"], warning: "ZRX-32", expect: "continueRestoreConfig 9" },
                { tag: "controller only, ticked", options: 4, tick: ["restoreCustomControllerBox"], warning: "", expect: "continueRestoreConfig 4" },
                { tag: "audio offered, not ticked, from a ZRX-16", options: 1 | 16, tick: [], warning: "ZRX-16", expect: "continueRestoreConfig 0" },
                { tag: "cancelled", options: 5, tick: ["cancel"], warning: "", expect: "cancelRestoreConfig" },
            ]
        }
        function test_restore_options(data) {
            manager.isBusy = true
            manager.options = data.options
            manager.showRestoreConfigOptions()
            var options = popup("restoreOptionsPopup")
            tryCompare(options, "opened", true)
            var warning = inPopup(options, "restoreUnitTypeWarning")
            compare(warning.visible, data.warning !== "")
            if (data.warning !== "")
                compare(warning.text, "Warning: this configuration file was saved from an " + data.warning
                                      + "\nSome features may not be restored")
            compare(inPopup(options, "restoreAudioBox").visible, (data.options & 1) !== 0)
            compare(inPopup(options, "restoreCustomControllerBox").visible, (data.options & 4) !== 0)
            for (var i = 0; i < data.tick.length; ++i)
                if (data.tick[i] !== "cancel")
                    inPopup(options, data.tick[i]).checked = true
            mouseClick(inPopup(options, data.tick.indexOf("cancel") < 0 ? "okButton" : "cancelButton"))
            tryCompare(options, "visible", false)
            compare(manager.calls, [data.expect])
            if (data.expect === "cancelRestoreConfig")
                verify(!manager.isBusy)
        }

        function test_template_restore_needs_a_selection() {
            mouseClick(button("templateConfigButton"))
            var templates = popup("templatePopup")
            tryCompare(templates, "opened", true)
            var restore = inPopup(templates, "templateRestoreButton")
            verify(!restore.enabled)
            verify(!unit.restoreTemplate(2))      // past the list
            verify(!unit.restoreTemplate(-1))
            findChild(templates.contentItem, "templateList").currentIndex = 1
            verify(restore.enabled)
            mouseClick(restore)
            tryCompare(templates, "visible", false)
            var confirm = popup("restoreConfirmPopup")
            tryCompare(confirm, "opened", true)
            mouseClick(inPopup(confirm, "okButton"))
            compare(manager.calls, ["restoreTemplateConfig 1"])
        }

        function test_force_close_rejects_the_file_dialog() {
            mouseClick(button("saveConfigButton"))
            var files = popup("saveConfigFileDialog")
            tryCompare(files, "visible", true)
            manager.forceCloseAllPopups()
            tryCompare(files, "visible", false)
            verify(!manager.isBusy)
            compare(manager.calls, [])
        }
    }
}
