import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0

// QML drivers against network objects registered in the test (see main.cpp for testNet).
TestCase {
    name: "Drivers"

    QtBooleanSwitchDriver { id: boolSwitch }
    QtIntegerSwitchDriver { id: intSwitch }
    QtSignalSlotSwitchDriver { id: slotSwitch }
    QtSignalSlotContinuousControllerDriver { id: fader }
    QtSignalSlotMeterDriver { id: meter }
    QtBooleanSwitchDriver { id: unnamed }

    SignalSpy { id: boolSpy; target: boolSwitch; signalName: "valueChanged" }
    SignalSpy { id: unnamedSpy; target: unnamed; signalName: "ValuePropertyChanged" }

    property var threadOfLastChange: []

    Connections {
        target: boolSwitch
        function onValueChanged(v) { threadOfLastChange.push(testNet.isGuiThread()) }
    }

    // Makes a peer object and links the driver's value both ways with it.
    function bindTo(driverName, peer) {
        verify(testNet.create(peer))
        verify(testNet.link(driverName, 4096, peer, 4096, true))
        testNet.clear(peer)
    }

    function initTestCase() {
        boolSwitch.netObjectName = "QML Bool Switch"
        intSwitch.netObjectName = "QML Int Switch"
        slotSwitch.netObjectName = "QML Slot Switch"
        fader.netObjectName = "QML Fader"
        meter.netObjectName = "QML Meter"
        bindTo("QML Bool Switch", "Bool Peer")
        bindTo("QML Int Switch", "Int Peer")
        bindTo("QML Slot Switch", "Slot Peer")
        bindTo("QML Fader", "Fader Peer")
        verify(testNet.create("Meter Source"))
        verify(testNet.link("Meter Source", 4096, "QML Meter", 4096))
        // Let the first ticks take the drivers' values as their starting point.
        verify(testNet.waitTicks(2))
    }

    function test_names() {
        compare(boolSwitch.netObjectName, "QML Bool Switch")
        verify(testNet.isRegistered("QML Fader"))
        compare(unnamed.netObjectName, "")
    }

    function test_rangeFromQml() {
        var made = Qt.createQmlObject('import TWDrivers 1.0; QtSignalSlotContinuousControllerDriver {}', this)
        made.setRange(0, 1024, false)
        compare(made.max, 1024)
        compare(made.range, 1024)
        made.networkValue = 256
        compare(made.value, 0.25)
        made.destroy()
    }

    // A driver that QML deletes leaves nothing registered; a second name replaces the first.
    function test_secondNameAndDeletion() {
        var made = Qt.createQmlObject('import TWDrivers 1.0; QtSignalSlotMeterDriver { netObjectName: "QML Made Meter" }', this)
        verify(testNet.isRegistered("QML Made Meter"))
        testNet.clearErrors()
        made.netObjectName = "QML Renamed Meter"
        compare(testNet.errorCount("Driver already has a net object"), 1)
        verify(!testNet.isRegistered("QML Made Meter"))
        verify(testNet.isRegistered("QML Renamed Meter"))
        made.destroy()
        tryVerify(function() { return !testNet.isRegistered("QML Renamed Meter") }, 1000)
    }

    function test_unnamedDriverIsAValueHolder() {
        unnamedSpy.clear()
        unnamed.value = true
        compare(unnamedSpy.count, 1)
        unnamed.value = true
        compare(unnamedSpy.count, 1)
        verify(testNet.waitTicks(1))
        compare(unnamed.value, true)
    }

    function test_switchValueLeavesWithinOneTick() {
        testNet.clear("Bool Peer")
        testNet.inOneTick(function() { boolSwitch.setValue(true) })
        verify(testNet.waitTicks(1))
        compare(testNet.received("Bool Peer", 4096), [1])

        testNet.clear("Int Peer")
        testNet.inOneTick(function() { intSwitch.value = 7 })
        verify(testNet.waitTicks(1))
        compare(testNet.received("Int Peer", 4096), [7])

        testNet.clear("Slot Peer")
        testNet.inOneTick(function() { slotSwitch.integerValue = 3 })
        verify(testNet.waitTicks(1))
        compare(testNet.received("Slot Peer", 4096), [3])
        compare(slotSwitch.value, true)   // a bool view of 3: logged as a bad conversion
        verify(testNet.errorCount("Bad conversion to boolean for UBYTE with value 0x3") > 0)
    }

    function test_twoChangesInOneTickSendTheLast() {
        testNet.clear("Int Peer")
        testNet.inOneTick(function() { intSwitch.value = 20; intSwitch.value = 21 })
        verify(testNet.waitTicks(1))
        compare(testNet.received("Int Peer", 4096), [21])

        testNet.clear("Int Peer")
        testNet.inOneTick(function() { intSwitch.value = 22; intSwitch.value = 21 })
        verify(testNet.waitTicks(2))
        compare(testNet.count("Int Peer", 4096), 0)   // set and set back: nothing to send

        testNet.clear("Fader Peer")
        testNet.inOneTick(function() { fader.value = 0.25; fader.setValue(0.75) })
        verify(testNet.waitTicks(1))
        compare(testNet.received("Fader Peer", 4096), [49151])
    }

    function test_valueFromTheNetworkOnTheGuiThread() {
        boolSwitch.value = false
        verify(testNet.waitTicks(2))
        boolSpy.clear()
        threadOfLastChange = []
        testNet.sendByte("Bool Peer", 4096, 1)
        // The property reads the stored byte; the notification comes queued after it.
        tryCompare(boolSpy, "count", 1, 1000)
        compare(boolSwitch.value, true)
        compare(threadOfLastChange, [true])

        testNet.sendWord("Fader Peer", 4096, 16384)
        tryCompare(fader, "networkValue", 16384, 1000)
        compare(fader.value, 16384 / 65535)

        testNet.sendByte("Int Peer", 4096, 200)
        tryCompare(intSwitch, "integerValue", 200, 1000)

        // The driver took the value as its own: nothing is sent back.
        testNet.clear("Bool Peer")
        verify(testNet.waitTicks(2))
        compare(testNet.count("Bool Peer", 4096), 0)
    }

    function test_meterBallistics() {
        // -60 .. 0 dB, immediate attack, 3 dB decay per level.
        compare(meter.bottomOfMeter, -15360)
        compare(meter.decayStep, -768)
        testNet.sendWord("Meter Source", 4096, 0)
        tryCompare(meter, "gainValue", 0, 1000)
        compare(meter.value, 1.0)
        testNet.sendWord("Meter Source", 4096, -15360)
        tryCompare(meter, "gainValue", -768, 1000)
        testNet.sendWord("Meter Source", 4096, -15360)
        tryCompare(meter, "gainValue", -1536, 1000)
        compare(meter.value, (15360 - 1536) / 15360)
        compare(meter.gainPeak, -1536)

        meter.resetMeterBallistics()
        testNet.sendWord("Meter Source", 4096, -15360)
        tryCompare(meter, "gainValue", -15360, 1000)
        compare(meter.value, 0.0)

        // A level with the reset byte shows at once, also on the way up.
        testNet.sendBytes("Meter Source", 4096, [0xF4, 0x00, 1])   // -3072
        tryCompare(meter, "gainValue", -3072, 1000)
        compare(meter.gainPeak, -3072)
    }

    function test_meterWithEmptyRangeShowsZero() {
        meter.topOfMeter = -15360
        compare(meter.value, 0.0)
        compare(meter.peak, 0.0)
        meter.topOfMeter = 0
    }
}
