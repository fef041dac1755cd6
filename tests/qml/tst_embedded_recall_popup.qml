import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0
import BrindletComponents 1.0
import Brindlet 1.0

// The embedded recall popup on a small stand-in of its form backend that records the calls:
// the list rows, the Add button's loop check and what its answer leads to (a store or a
// warning), the locked host scene, and the custom address row.
Item {
    id: root
    width: 800; height: 700

    QtObject {
        id: systemManager
        property bool shiftKeyDown: false
        property bool controlKeyDown: false
        signal forceCloseAllPopups()
        function isIPAddressValid(text) { return /^(\d{1,3}\.){3}\d{1,3}$/.test(text) }
    }
    property var hoveredControl: null
    property var pressedControl: null
    function brindletComponentSetHovered(item) {
        if (hoveredControl && hoveredControl !== item) hoveredControl.cancelHovered()
        hoveredControl = item
    }
    function brindletComponentCancelHovered(item) { if (hoveredControl === item) hoveredControl = null }
    function brindletComponentSetPressed(item) {
        if (pressedControl && pressedControl !== item) pressedControl.cancelPressed()
        pressedControl = item
    }
    function brindletComponentCancelPressed(item) { if (pressedControl === item) pressedControl = null }
    function mainWindowWidth() { return root.width }
    function mainWindowHeight() { return root.height }
    function mapToMainWindow(item, x, y) { return item.mapToItem(root, x, y) }

    QtSignalSlotContinuousControllerDriver { id: sceneDriver }
    QtSignalSlotContinuousControllerDriver { id: delayDriver }

    QtObject {
        id: form
        property var unitNames: ["This ZRX", "Custom", "Foyer"]
        property int currentIndex: 0
        property string customIpAddress: ""
        property bool loopSearchBusy: false
        property string selectedSceneName: "Lobby"
        property var sceneNumberDriver: sceneDriver
        property var delayControlDriver: delayDriver
        property var embeddedRecalls: ListModel {}
        property var calls: []
        property string conflictingName: "Offline ZRX-16"
        property bool customIsThisUnit: false
        signal loopSearchFinished(int status)
        function newUnitSelected(i) { calls.push("select " + i); currentIndex = i }
        function unitNameConflict(name) { return name === conflictingName }
        function customAddressIsThisUnit() { return customIsThisUnit }
        function checkForLoops(host, unit) { calls.push("check " + host + " " + unit); loopSearchBusy = true; return true }
        function storeEmbeddedRecall(host, unit) { calls.push("store " + host + " " + unit) }
        function deleteEmbeddedRecall(host, index) { calls.push("delete " + host + " " + index) }
        function finish(status) { loopSearchBusy = false; loopSearchFinished(status) }
    }
    QtObject {
        id: scene
        property int sceneNumber: 4
        property string name: ""
        property bool locked: false
    }

    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/EmbeddedRecallPopup.qml"
        onLoaded: {
            item.embeddedRecallFormBackend = form
            item.selectedScene = scene
        }
    }

    TestCase {
        name: "EmbeddedRecallPopup"
        when: windowShown

        property var popup: loader.item

        function control(name) {
            var found = findChild(popup.contentItem, name)
            verify(found, name)
            return found
        }
        function init() {
            form.calls = []
            form.currentIndex = 0
            form.loopSearchBusy = false
            form.embeddedRecalls.clear()
            scene.locked = false
            scene.name = ""
            popup.open()
            tryCompare(popup, "opened", true)
        }
        function cleanup() {
            var warning = findChild(popup, "embeddedRecallWarning")
            if (warning) warning.close()
            popup.close()
        }

        function test_title_and_rows() {
            compare(control("embeddedRecallTitle").text, "Embedded Recalls for Preset 5")
            scene.name = "Foyer Music"
            compare(control("embeddedRecallTitle").text, "Embedded Recalls for Foyer Music")
            form.embeddedRecalls.append({unitName: "Local Unit", sceneName: "Preset 12", delayTime: 15616})
            form.embeddedRecalls.append({unitName: "10.0.0.7", sceneName: "Preset 3", delayTime: 128})
            compare(popup.delayText(15616), "1m 1.0s")
            compare(popup.delayText(128), "0.5s")
            compare(control("embeddedRecallSceneName").text, "Lobby")
            var list = control("embeddedRecallList")
            tryCompare(list.view, "count", 2)
            var remove = control("embeddedRecallRemove")
            list.currentIndex = 1
            verify(remove.enabled)
            mouseClick(remove)
            compare(form.calls, ["delete 4 1"])
        }

        function test_add_checks_for_loops_then_stores_or_warns() {
            var add = control("embeddedRecallAdd")
            verify(add.enabled)
            mouseClick(add)
            compare(form.calls, ["check 4 This ZRX"])
            verify(!add.enabled, "busy while the search runs")
            compare(add.text, "Checking...")
            form.finish(EmbeddedRecall.LS_NO_LOOP)
            compare(form.calls, ["check 4 This ZRX", "store 4 This ZRX"])
            verify(add.enabled)

            var warnings = [[EmbeddedRecall.LS_LOOP_DETECTED, "Embedded Recall - Loop Detected"],
                            [EmbeddedRecall.LS_WARNING, "Embedded Recall Loop Warning\n- Not All Units Could Be Reached"],
                            [EmbeddedRecall.LS_ERROR, "Embedded Recall - Error searching for recall loops"]]
            var warning = findChild(popup, "embeddedRecallWarning")
            for (var i = 0; i < warnings.length; ++i) {
                form.calls = []
                mouseClick(add)
                form.finish(warnings[i][0])
                compare(form.calls, ["check 4 This ZRX"], "nothing is stored")
                tryCompare(warning, "opened", true)
                compare(warning.messageText, warnings[i][1])
                warning.close()
                tryCompare(warning, "visible", false)
            }
        }

        function test_a_locked_host_and_name_conflicts_store_nothing() {
            form.embeddedRecalls.append({unitName: "Local Unit", sceneName: "Preset 2", delayTime: 0})
            scene.locked = true
            verify(!control("embeddedRecallAdd").enabled)
            verify(!control("embeddedRecallRemove").enabled)
            scene.locked = false

            form.currentIndex = 2
            form.conflictingName = "Foyer"
            mouseClick(control("embeddedRecallAdd"))
            var warning = findChild(popup, "embeddedRecallWarning")
            tryCompare(warning, "opened", true)
            compare(warning.messageText, "Unit name conflict - Please alter Unit name")
            compare(form.calls, [])
            warning.close()
            form.conflictingName = "Offline ZRX-16"
        }

        function test_custom_address_row() {
            verify(!control("embeddedRecallIpField").visible)
            form.currentIndex = 1
            var field = control("embeddedRecallIpField")
            verify(field.visible)
            field.address = "10.0.0"
            verify(!control("embeddedRecallAdd").enabled, "an invalid address")
            verify(!control("embeddedRecallApplyIp").enabled)
            field.address = "10.0.0.7"
            verify(control("embeddedRecallApplyIp").enabled)
            mouseClick(control("embeddedRecallApplyIp"))
            compare(form.customIpAddress, "10.0.0.7")
            compare(form.calls, ["select 1"])

            form.customIsThisUnit = true
            mouseClick(control("embeddedRecallAdd"))
            var warning = findChild(popup, "embeddedRecallWarning")
            tryCompare(warning, "opened", true)
            compare(warning.messageText, "Custom Address is this unit - Please use 'This ZRX' option instead")
            warning.close()
            form.customIsThisUnit = false
            form.calls = []
            mouseClick(control("embeddedRecallAdd"))
            compare(form.calls, ["check 4 Custom"])
        }
    }
}
