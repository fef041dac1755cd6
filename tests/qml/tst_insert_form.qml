import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The insert page and the strips' insert box over stand-in channels: which rows and buttons
// show for a mono input, a stereo pair and a zone, what each control calls on its channel,
// and which image, text and line the box shows for each insert state.
Item {
    id: root
    width: 800; height: 600

    QtObject {
        id: systemManager
        property bool hasAEC: true
        property var aecBackend: aec
    }
    QtObject {
        id: aec
        property bool free: true
        property var calls: []
        function hasAvailableUnasssigned() { return free }
        function createAssignAECSelectGrid(input, nearEnd) { calls = calls.concat([[input, nearEnd]]); return "aecPicker" }
    }
    QtObject {
        id: popup
        property var shown: []
        function openSelection(model) { shown = shown.concat([model]) }
    }
    QtObject { id: levelA; property int value: 1 }
    QtObject { id: levelB; property int value: 2 }
    QtObject { id: bypassA; property bool value: false }
    QtObject { id: bypassB; property bool value: false }

    component Channel: QtObject {
        property int channelNumber: 2
        property bool isInputChannel: true
        property bool isStereoLHS: false
        property var stereoRHSBackend: null
        property bool channelConnectionCompleted: true
        property string insertASendLabel: "Local Output 3"
        property string insertBSendLabel: "Unassigned"
        property bool insertASendAssigned: true
        property bool insertBSendAssigned: false
        property string insertAReturnLabel: "Local Input 5"
        property string insertBReturnLabel: "Unassigned"
        property bool insertAReturnAssigned: true
        property bool insertBReturnAssigned: false
        property var insertAOperatingLevelDriver: levelA
        property var insertBOperatingLevelDriver: levelB
        property var insertABypassDriver: bypassA
        property var insertBBypassDriver: bypassB
        property var aecChannelInsertA: null
        property var aecChannelInsertB: null
        property var calls: []
        function createInsertSendGridSelection(i) { calls = calls.concat([["send", i]]); return "send" + channelNumber + "/" + i }
        function createInsertReturnGridSelection(i) { calls = calls.concat([["return", i]]); return "return" + channelNumber + "/" + i }
        function unassignInsert(i) { calls = calls.concat([["unassign", i]]) }
    }
    Channel { id: mono }
    Channel {
        id: rightInput
        channelNumber: 5
        insertASendLabel: "I/O Port Output 2"
        insertBSendAssigned: true
    }
    Channel {
        id: leftInput
        channelNumber: 4
        isStereoLHS: true
        stereoRHSBackend: rightInput
        insertBSendAssigned: false
        insertBReturnAssigned: false
    }
    Channel {
        id: zone
        isInputChannel: false
        isStereoLHS: true
        insertASendLabel: "Mirobus Output 7"
    }

    InsertForm { id: form; gridSelection: popup }
    InsertBox { id: box; x: 400 }

    TestCase {
        name: "InsertForm"
        when: windowShown

        function init() {
            popup.shown = []
            aec.calls = []
            aec.free = true
            systemManager.hasAEC = true
            bypassA.value = false
            bypassB.value = false
            for (var c of [mono, leftInput, rightInput, zone])
                c.calls = []
        }
        function item(name, parentItem) { return findChild(parentItem || form, name) }
        function click(name, parentItem) {
            var target = item(name, parentItem)
            verify(target !== null, name)
            waitForRendering(target)
            mouseMove(target, target.width / 2, target.height / 2)
            mouseClick(target, target.width / 2, target.height / 2)
        }
        function shown(name) { var i = item(name); return i !== null && i.visible && i.parent.visible }

        function test_aMonoInputShowsItsInsertAndOpensItsPickers() {
            form.channelBackend = mono
            form.insertIndex = 0
            compare(item("insertSendLabel").text, "Send:")
            compare(shown("insertRightSendButton"), false)
            compare(item("insertSendButton").text, "Local Output 3")
            compare(item("insertReturnButton").text, "Local Input 5")
            compare(item("insertOperatingLevelCombo").currentIndex, 1)
            compare(item("insertAssignAECButton").text, "Assign AEC (Near End)")
            compare(shown("insertAssignAECButton"), true)
            compare(item("insertAssignAECButton").enabled, true)
            click("insertSendButton")
            click("insertReturnButton")
            click("insertAssignAECButton")
            compare(mono.calls, [["send", 0], ["return", 0]])
            compare(popup.shown, ["send2/0", "return2/0", "aecPicker"])
            compare(aec.calls, [[2, true]])

            // Insert B of the same input: its own labels, level and far end.
            form.insertIndex = 1
            compare(item("insertSendButton").text, "Unassigned")
            compare(item("insertOperatingLevelCombo").currentIndex, 2)
            compare(item("insertAssignAECButton").text, "Assign AEC (Far End)")
            compare(item("insertUnassignButton").enabled, false)
            aec.free = false
            form.channelBackend = null
            form.channelBackend = mono
            compare(item("insertAssignAECButton").enabled, false)
        }

        function test_theOperatingLevelChoiceIsWrittenToTheDriver() {
            form.channelBackend = mono
            form.insertIndex = 0
            var combo = item("insertOperatingLevelCombo")
            combo.currentIndex = 2
            combo.activated()
            compare(levelA.value, 2)
            levelA.value = 0
            compare(combo.currentIndex, 0)
            levelA.value = 1
        }

        function test_aStereoLeftOffersBothSendsAndUnassignsThePair() {
            form.channelBackend = leftInput
            form.insertIndex = 1
            compare(item("insertSendLabel").text, "Send Left:")
            compare(shown("insertRightSendButton"), true)
            compare(item("insertRightSendButton").text, "Unassigned")
            compare(shown("insertAssignAECButton"), false)
            // Only the right half's send is patched: the pair can still be unassigned.
            compare(item("insertUnassignButton").enabled, true)
            click("insertRightSendButton")
            compare(rightInput.calls, [["send", 1]])
            click("insertUnassignButton")
            var confirm = item("insertUnassignConfirm")
            tryCompare(confirm, "opened", true)
            compare(confirm.messageText, "Unassign Send/Return?")
            confirm.done(true)
            tryCompare(confirm, "opened", false)
            compare(leftInput.calls, [["unassign", 1]])
            click("insertUnassignButton")
            tryCompare(confirm, "opened", true)
            confirm.done(false)
            compare(leftInput.calls, [["unassign", 1]])
        }

        function test_aZoneHasNoEchoCancellerButtonAndNoChannelDisablesThePage() {
            form.channelBackend = zone
            form.insertIndex = 0
            compare(item("insertSendLabel").text, "Send Left:")
            compare(item("insertSendButton").text, "Mirobus Output 7")
            compare(shown("insertAssignAECButton"), false)
            form.channelBackend = null
            compare(item("insertSendLabel").text, "Send:")
            compare(item("insertSendButton").text, "")
            compare(item("insertReturnButton").text, "")
            compare(item("insertOperatingLevelCombo").currentIndex, -1)
            compare(item("insertUnassignButton").enabled, false)
            compare(shown("insertAssignAECButton"), false)
            click("insertSendButton")
            compare(popup.shown, [])
        }

        function test_theBoxShowsTheInsertsStateImageTextAndLine() {
            box.channel = mono
            var image = item("insertBoxImage", box)
            var lines = item("insertBoxLines", box)
            var aecText = item("insertBoxAECText", box)
            // send, return, bypassed, stereo left: image, its y, lines shown, bypass style
            var cases = [
                [true, true, false, false, "qrc:/InsertAssigned.png", (44 - 15) / 2, false],
                [true, false, false, false, "qrc:/InsertSendAssigned.png", 5, true],
                [false, true, false, false, "qrc:/InsertReturnAssigned.png", (44 - 15) / 2, false],
                [false, false, false, true, "qrc:/InsertUnassigned.png", 2, true],
                [true, true, true, false, "", 0, true],
            ]
            for (var c of cases) {
                mono.insertASendAssigned = c[0]
                mono.insertAReturnAssigned = c[1]
                bypassA.value = c[2]
                mono.isStereoLHS = c[3]
                compare(image.visible, c[4] !== "", c)
                if (c[4] !== "") {
                    compare(image.source.toString(), c[4])
                    compare(image.y, c[5])
                    compare(image.status, Image.Ready)
                }
                compare(lines.visible, c[6], c)
                compare(lines.isBypass, c[2])
            }
            mono.isStereoLHS = false
            compare(box.title, "Insert\nA")
            compare(box.width, 60)

            // Held by an echo canceller: its number instead of the image.
            bypassA.value = false
            mono.aecChannelInsertA = Qt.createQmlObject("import QtQuick 2.15; QtObject { property int channelNumber: 2; property var multiMicRoot: null }", root)
            compare(image.visible, false)
            compare(aecText.visible, true)
            compare(aecText.text, "AEC 3\nNear End")
            compare(aecText.font.pixelSize, 12)
            mono.aecChannelInsertA.multiMicRoot = Qt.createQmlObject("import QtQuick 2.15; QtObject { property int channelNumber: 0 }", root)
            compare(aecText.text, "Multi-Mic\nAEC 1\nNear End")
            box.insertIndex = 1
            mono.aecChannelInsertB = mono.aecChannelInsertA
            compare(aecText.text, "Multi-Mic\nAEC 1\nFar End")
            compare(aecText.font.pixelSize, 11)
            compare(box.title, "Insert\nB")
            mono.aecChannelInsertA = null
            mono.aecChannelInsertB = null
            box.insertIndex = 0

            // A zone's box; a channel still linking shows none.
            box.channel = zone
            compare(box.title, "Insert")
            zone.channelConnectionCompleted = false
            compare(box.visible, false)
            zone.channelConnectionCompleted = true
            compare(box.visible, true)
        }
    }
}
