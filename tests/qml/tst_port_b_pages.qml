import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The I/O port page over a stand-in port-B backend: for every card id the slot can report,
// the page that shows and its texts; the Dante bridge switch and the MADI choices write the
// backend and follow it.
Item {
    id: root
    width: 1024
    height: 760

    QtObject { id: boolDriver0; property bool value: false }
    Component { id: boolDriver; QtObject { property bool value: false } }
    Component { id: byteDriver; QtObject { property int value: 0 } }
    Component {
        id: madiLink
        QtObject {
            property int linkNumber: 0
            property var channelCount: byteDriver.createObject(this)
            property var signalStatus: boolDriver.createObject(this)
            property var clockStatus: boolDriver.createObject(this)
            property var streamLockStatus: boolDriver.createObject(this)
            property var streamOKStatus: boolDriver.createObject(this)
            property var symbolErrorStatus: boolDriver.createObject(this)
            property var parityErrorStatus: boolDriver.createObject(this)
            property var parityInvertedStatus: boolDriver.createObject(this)
            property var parityStuckHighStatus: boolDriver.createObject(this)
            property var parityStuckLowStatus: boolDriver.createObject(this)
            property var validInvertedStatus: boolDriver.createObject(this)
            property var activeInvertedStatus: boolDriver.createObject(this)
            property var ignoreSymbolErrors: boolDriver.createObject(this)
            property var ignoreParity: boolDriver.createObject(this)
            property var ignoreValid: boolDriver.createObject(this)
            property var ignoreActive: boolDriver.createObject(this)
        }
    }
    ListModel { id: linkModel }

    QtObject {
        id: madi
        property var rxMode: byteDriver.createObject(madi)
        property var syncSourceLinkNumber: byteDriver.createObject(madi)
        property var wordClockOut: boolDriver.createObject(madi)
        property var redundant: boolDriver.createObject(madi)
        property var madiLinkBackends: linkModel
    }

    QtObject {
        id: portB
        property int optionCardID: 0
        readonly property bool optionCardPresent: optionCardID > 0 && optionCardID !== 63
        readonly property bool danteCardPresent: optionCardID >= 36 && optionCardID <= 39
        readonly property bool waves3CardPresent: optionCardID === 33 || optionCardID === 35
        readonly property bool mirobusCardPresent: optionCardID === 40 || optionCardID === 41
        readonly property bool madiCardPresent: optionCardID === 42
        property string optionCardText: "Unknown"
        property string optionCardVersion: ""
        property bool bridgingActive: false
        property var tavlexStatusBackend: null
        property var madiBackend: madiCardPresent ? madi : null
        property var shown: []
        function visibleChanged(v) { shown.push(v) }
    }
    QtObject {
        id: manager
        property var portBBackend: portB
    }

    IOPortManagement {
        id: page
        anchors.fill: parent
        manager: manager
    }

    function find(name, from) {
        var start = from || page
        for (var i = 0; i < start.children.length; ++i) {
            var c = start.children[i]
            if (c.objectName === name)
                return c
            var inner = find(name, c)
            if (inner)
                return inner
        }
        if (start.item !== undefined && start.item) {
            if (start.item.objectName === name)
                return start.item
            return find(name, start.item)
        }
        return null
    }
    function shows(name) {
        var o = find(name)
        return !!o && o.visible
    }

    TestCase {
        name: "PortBPages"
        when: windowShown

        function init() {
            portB.optionCardID = 0
            portB.optionCardText = "Unknown"
        }

        function test_eachCardShowsItsPage_data() {
            return [
                { tag: "empty", id: 0, text: "Unknown", page: "ioPortNoCardText" },
                { tag: "63", id: 63, text: "Unknown", page: "ioPortNoCardText" },
                { tag: "unsupported Dante", id: 32, text: "Dante 64x64 (Not supported)", page: "ioPortCardText", line: "I/O Port Card Fitted: Dante 64x64 (Not supported)" },
                { tag: "Brooklyn", id: 34, text: "Dante Brooklyn II (Not supported)", page: "ioPortCardText", line: "I/O Port Card Fitted: Dante Brooklyn II (Not supported)" },
                { tag: "Waves", id: 33, text: "Waves", page: "danteCardPage", line: "Waves Option Card" },
                { tag: "Waves V2", id: 35, text: "Waves V2", page: "danteCardPage", line: "Waves V2 Option Card" },
                { tag: "Dante 36", id: 36, text: "Dante 64x64 V2", page: "danteCardPage", line: "Dante 64x64 V2 Option Card" },
                { tag: "Dante 37", id: 37, text: "Dante 128x128 V2", page: "danteCardPage", line: "Dante 128x128 V2 Option Card" },
                { tag: "Dante 38", id: 38, text: "Dante 64x64 V3", page: "danteCardPage", line: "Dante 64x64 V3 Option Card" },
                { tag: "Dante 39", id: 39, text: "Dante 32x32 V3", page: "danteCardPage", line: "Dante 32x32 V3 Option Card" },
                { tag: "MADI", id: 42, text: "MADI", page: "madiCardPage" },
                { tag: "other", id: 50, text: "Unknown", page: "ioPortCardText", line: "I/O Port Card Fitted: Unknown" },
            ]
        }
        function test_eachCardShowsItsPage(data) {
            portB.optionCardText = data.text
            portB.optionCardID = data.id
            tryVerify(function() { return shows(data.page) }, 5000, data.page)
            var pages = ["ioPortNoCardText", "ioPortCardText", "danteCardPage", "madiCardPage"]
            for (var i = 0; i < pages.length; ++i)
                if (pages[i] !== data.page)
                    verify(!shows(pages[i]), pages[i])
            if (data.page === "ioPortCardText")
                compare(find("ioPortCardText").text, data.line)
            if (data.page === "danteCardPage")
                compare(find("danteCardText").text, data.line)
        }

        function test_danteBridgeWritesAndFollowsTheBackend() {
            portB.optionCardText = "Dante 64x64 V2"
            portB.optionCardVersion = "4.2.1"
            portB.optionCardID = 36
            tryVerify(function() { return shows("danteCardPage") })
            compare(find("danteCardVersion").text, "4.2.1")
            var bar = find("danteBridgeChoice")
            compare(bar.currentIndex, 1)
            mouseClick(bar, bar.width / 4, bar.height / 2)
            verify(portB.bridgingActive)
            portB.bridgingActive = false   // changed on the unit
            compare(bar.currentIndex, 1)
        }

        function test_madiPageShowsAndWritesTheCard() {
            if (linkModel.count === 0) {
                for (var n = 0; n < 2; ++n) {
                    var l = madiLink.createObject(root, { linkNumber: n })
                    linkModel.append({ qtObject: l })
                }
            }
            madi.syncSourceLinkNumber.value = 2
            madi.rxMode.value = 1
            portB.optionCardText = "MADI"
            portB.optionCardID = 42
            tryVerify(function() { return shows("madiCardPage") })
            compare(find("madiCardTitle").text, "MADI Option Card")
            var sync = find("madiSyncSource")
            compare(sync.model[sync.currentIndex], "Word Clock")
            var rate = find("madiSampleRate")
            compare(rate.model[rate.currentIndex], "96k HiS")
            mouseClick(rate, rate.width * 5 / 6 - rate.width / 3, rate.height / 2)   // "96k SMUX"
            compare(madi.rxMode.value, 2)
            // The word clock toggle is lit while the clock is an input.
            var wc = find("madiWordClockIn")
            verify(wc.value)
            mouseClick(wc)
            verify(madi.wordClockOut.value)
            tryVerify(function() { return find("madiLinkHeading") !== null })
        }
    }
}
