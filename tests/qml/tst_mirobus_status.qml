import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The expander status page over a stand-in backend: no devices, one tab per device with its
// lines, the title's tick and cross, and the selection going back to the first tab.
Item {
    id: root
    width: 800
    height: 600

    QtObject {
        id: qv32
        property string productType: "QV32"
        property string deviceType: "QV 1 Primary"
        property var ioCardDescriptions: ["J-AIN", "Not Fitted", "J-AOUT", "J-DOUT"]
        property string updateState: ""
        property bool showAudioSyncLocked: true
        property bool audioSyncLocked: true
        property bool showPSUStatus: true
        property bool psu1Good: true
        property bool psu2Present: true
        property bool psu2Good: false
        property string thruMode: ""
    }
    QtObject {
        id: qv168
        property string productType: "QV168"
        property string deviceType: "QV 2 Primary"
        property var ioCardDescriptions: []
        property string updateState: "Update Started"
        property bool showAudioSyncLocked: true
        property bool audioSyncLocked: true
        property bool showPSUStatus: false
        property bool psu1Good: false
        property bool psu2Present: false
        property bool psu2Good: false
        property string thruMode: "Mode: Cascade"
    }
    QtObject {
        id: backend
        property var deviceBackends: []
        property bool hasConnections: false
        property bool connectionsStatusGood: true
    }

    MirobusStatus { id: page; tavlexStatusBackend: backend }

    TestCase {
        name: "MirobusStatus"
        when: windowShown

        function findText(item, text) {
            if (item.text !== undefined && item.text === text && item.visible)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findText(item.children[i], text)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                var inContent = findText(item.contentItem, text)
                if (inContent)
                    return inContent
            }
            return null
        }

        function test_devicesTheirLinesAndTheTitleIndicator() {
            backend.deviceBackends = []
            backend.hasConnections = false
            verify(findText(page, "No devices present"))
            verify(!findChild(page, "mirobusStatusIcon").visible, "no tick or cross without devices")
            compare(findChild(page, "mirobusTitle").text, "Mirobus")

            backend.deviceBackends = [qv32, qv168]
            backend.hasConnections = true
            verify(!findText(page, "No devices present"))
            var icon = findChild(page, "mirobusStatusIcon")
            verify(icon.visible)
            compare(String(icon.source), "qrc:/Tick_Icon.svg")
            var tabs = findChild(page, "mirobusDeviceTabs")
            compare(tabs.count, 2)
            compare(tabs.itemAt(0).text, "QV32\nQV 1 Primary")
            verify(findText(page, "Product: QV32"))
            verify(findText(page, "Card 1: J-AIN"))
            verify(findText(page, "Card 4: J-DOUT"))
            verify(findText(page, "PSU1 Status: Good"))
            verify(findText(page, "PSU2 Status: Fail/Not Present"))
            verify(findText(page, "Audio Sync"))
            verify(!findChild(page, "thruModeText").visible)

            var second = tabs.itemAt(1)
            verify(second.width > 0 && second.height > 0, "the second tab has room")
            waitForRendering(page)
            mouseClick(second)
            tryCompare(tabs, "currentIndex", 1)
            verify(findText(page, "Product: QV168"))
            verify(findText(page, "Mode: Cascade"))
            verify(findText(page, "Update Started"))
            verify(!findChild(page, "psu1Text").visible)

            backend.connectionsStatusGood = false
            compare(String(icon.source), "qrc:/Icons/Red_cross.svg")

            backend.deviceBackends = []
            backend.hasConnections = false
            verify(findText(page, "No devices present"))
            // When devices come back the first one is shown again.
            backend.deviceBackends = [qv168, qv32]
            backend.hasConnections = true
            tryCompare(tabs, "currentIndex", 0)
            verify(findText(page, "Product: QV168"))
        }

        function test_optionCardTitle() {
            page.optionCardMirobus = true
            compare(findChild(page, "mirobusTitle").text, "Mirobus Option Card")
            page.optionCardMirobus = false
        }
    }
}
