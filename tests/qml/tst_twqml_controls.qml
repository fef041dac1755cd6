import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0
import "qrc:/qml/TWQml"

// The further TWQml controls on real drivers: buttons, radio buttons, LEDs and meters.
Item {
    id: root
    width: 400
    height: 300

    QtBooleanSwitchDriver { id: boolDriver }
    QtIntegerSwitchDriver { id: intDriver }
    QtSignalSlotMeterDriver { id: meterDriver }

    Button { id: latching; x: 0; y: 0; driver: boolDriver }
    Button { id: momentary; x: 70; y: 0; driver: boolDriver; momentary: true }
    RadioButton { id: radio3; x: 140; y: 0; driver: intDriver; index: 3 }
    FactoryButton { id: factoryButton; x: 210; y: 0; driver: boolDriver }
    Led { id: led; x: 0; y: 50; driver: intDriver }
    FactoryLED { id: factoryLed; x: 30; y: 50; driver: intDriver; style: "GREEN" }
    ClipMeter { id: clipMeter; x: 0; y: 100; width: 8; height: 100; driver: meterDriver }
    FactoryMeter { id: factoryMeter; x: 20; y: 100; width: 10; height: 100; driver: meterDriver }
    Meter { id: plainMeter; x: 40; y: 100; width: 8; height: 100; driver: meterDriver }

    // The levels the meter driver shows, in the order they reach the GUI thread.
    property var shownLevels: []
    property bool levelsOnGuiThread: true
    Connections {
        target: meterDriver
        function onGainValueChanged(v) {
            root.levelsOnGuiThread = root.levelsOnGuiThread && testNet.isGuiThread()
            root.shownLevels.push(v)
        }
    }

    TestCase {
        name: "TWQmlControls"
        when: windowShown

        function initTestCase() {
            meterDriver.netObjectName = "TWQml Controls Meter"
            verify(testNet.create("TWQml Controls Meter Source"))
            verify(testNet.link("TWQml Controls Meter Source", 4096, "TWQml Controls Meter", 4096))
        }

        function init() {
            boolDriver.value = false
            intDriver.value = 0
        }

        function test_latchingButtonToggles() {
            mouseClick(latching)
            compare(boolDriver.value, true)
            mouseClick(latching)
            compare(boolDriver.value, false)
            // Released outside: nothing.
            mousePress(latching, 5, 5)
            mouseMove(latching, 200, 200, -1, Qt.LeftButton)
            mouseRelease(latching, 200, 200)
            compare(boolDriver.value, false)
        }

        function test_momentaryButtonLetsGoAfter40ms() {
            mousePress(momentary, 5, 5)
            compare(boolDriver.value, true)
            compare(momentary.children[0].scale, 0.95)
            mouseRelease(momentary, 5, 5)
            compare(boolDriver.value, true)
            tryCompare(boolDriver, "value", false, 500)
        }

        function test_factoryButtonImage() {
            verify(factoryButton.imageSource.indexOf("image://graphicsfactory/BUTTON_BASIC_GREY_RECT_BUTTON*OFF*") === 0)
            mousePress(factoryButton, 5, 5)
            verify(factoryButton.imageSource.indexOf("*DOWN*") > 0)
            mouseRelease(factoryButton, 5, 5)
            compare(boolDriver.value, true)
            verify(factoryButton.imageSource.indexOf("*ON*") > 0)
            verify(factoryButton.imageSource.indexOf("*DOWN*") < 0)
        }

        function test_radioButtonWritesItsIndex() {
            mouseClick(radio3)
            compare(intDriver.value, 3)
            verify(radio3.selected)
            intDriver.value = 2
            verify(!radio3.selected)
        }

        function test_led_data() {
            return [
                { tag: "0 black, dark", value: 0, colour: "#000000", lit: false },
                { tag: "1 red", value: 1, colour: "#ff0000", lit: true },
                { tag: "2 green", value: 2, colour: "#00ff00", lit: true },
                { tag: "4 blue", value: 4, colour: "#0000ff", lit: true },
                { tag: "7 white", value: 7, colour: "#ffffff", lit: true },
                { tag: "9 black, lit", value: 9, colour: "#000000", lit: true },
            ]
        }

        function test_led(data) {
            intDriver.value = data.value
            compare(led.ledColour.toString(), data.colour)
            compare(led.lit, data.lit)
            compare(factoryLed.lit, data.lit)
            verify(factoryLed.children[0].source.toString().indexOf(data.lit ? "*ON*" : "*OFF*") > 0)
        }

        function test_meters() {
            compare(factoryMeter.imageSource,
                    "image://graphicsfactory/METER_STYLE_DEFAULT Min:**" + (-15360 + 4608) + "** Max:**4608**_ACTIVE")
            testNet.sendWord("TWQml Controls Meter Source", 4096, -7680)   // -30 dB of a -60..0 meter
            tryCompare(meterDriver, "gainValue", -7680, 1000)
            // The property can change before its queued notification reaches the bindings.
            var clip = clipMeter.children[1]
            tryCompare(clip, "clipHeight", 50, 1000)
            fuzzyCompare(factoryMeter.children[1].clipHeight, 50, 0.01)
            fuzzyCompare(plainMeter.children[1].height, 50, 0.01)
        }

        // Two levels in one tick both go through the ballistics and both reach QML, in order;
        // the meter shows the second.
        function test_metersTakeTwoLevelsOfOneTick() {
            testNet.sendBytes("TWQml Controls Meter Source", 4096, [0xC4, 0x00, 1])   // -60 dB, shown at once
            tryCompare(meterDriver, "gainValue", -15360, 5000)
            tryCompare(clipMeter.children[1], "clipHeight", 100, 5000)
            root.shownLevels = []
            testNet.inOneTick(function() {
                testNet.sendWord("TWQml Controls Meter Source", 4096, 0)
                testNet.sendWord("TWQml Controls Meter Source", 4096, -15360)
            })
            tryVerify(function() { return root.shownLevels.length >= 2 }, 20000)
            compare(root.shownLevels, [0, -768])
            verify(root.levelsOnGuiThread)
            tryVerify(function() { return Math.abs(clipMeter.children[1].clipHeight - 5) < 0.01 }, 5000)
            fuzzyCompare(plainMeter.children[1].height, 95, 0.01)
        }

        // A level that comes while the meter is hidden shows when the meter shows again.
        function test_metersHiddenTakeTheirLevelWhenShown() {
            clipMeter.visible = false
            plainMeter.visible = false
            testNet.sendBytes("TWQml Controls Meter Source", 4096, [0xE2, 0x00, 1])   // -30 dB
            tryCompare(meterDriver, "gainValue", -7680, 5000)
            clipMeter.visible = true
            plainMeter.visible = true
            tryCompare(clipMeter.children[1], "clipHeight", 50, 5000)
            fuzzyCompare(plainMeter.children[1].height, 50, 0.01)
        }
    }
}
