import QtQuick 2.15
import QtTest 1.15
import ThemeColours 1.0
import UISettingsSingleton 1.0
import TWDrivers 1.0

// The theme and UI settings singletons and a value format, as pages read them.
TestCase {
    name: "UiSingletons"

    TWCCFormat { id: gain; twCCType: TWCCFormat.GAIN_OFFSET_DB; decimalPlaces: TWCCFormat.ONE_DECIMAL_PLACE }
    TWCCFormat { id: plain }
    SignalSpy { id: scaleSpy; target: Theme; signalName: "scaleFactorChanged" }

    function test_uiSettings() {
        compare(UISettings.enableDisplayAsConnected, true)
        verify(Qt.colorEqual(UISettings.listboxBackGroundColour, "#ff000000"))
    }

    function test_themeTables_data() {
        return [
            { tag: "graphLine.scaleMajor", value: function() { return Theme.graphLine.scaleMajor }, colour: "#3f3f3f" },
            { tag: "graphLine.scaleMinor", value: function() { return Theme.graphLine.scaleMinor }, colour: "#1f1f1f" },
            { tag: "peqGraphActive.overviewColour", value: function() { return Theme.peqGraphActive.overviewColour }, colour: "#ffff00" },
            { tag: "grGraphActive.fillColourBottom", value: function() { return Theme.grGraphActive.fillColourBottom }, colour: "#000000" },
            { tag: "ledColours.magenta", value: function() { return Theme.ledColours.magenta }, colour: "#ff00ff" },
            { tag: "listItem.selectedColour", value: function() { return Theme.listItem.selectedColour }, colour: "#00aeef" },
            { tag: "bankViewColours.geqFaderFlip", value: function() { return Theme.bankViewColours.geqFaderFlip }, colour: "#ff0000" },
            { tag: "blockingLayerColour", value: function() { return Theme.blockingLayerColour }, colour: "#80000000" },
            { tag: "tftActiveColour", value: function() { return Theme.tftActiveColour }, colour: "#f7ad34" },
        ]
    }
    function test_themeTables(data) {
        verify(Qt.colorEqual(data.value(), data.colour), data.tag + " is " + data.value())
    }

    function test_themeValues() {
        compare(Theme.productName, "")
        compare(Theme.grGraphActive.mainLineWidth, 2.0)
        compare(Theme.majorSpacing, 25)
        compare(Theme.panelGap, 12)
    }

    function test_scaleFactor() {
        scaleSpy.clear()
        Theme.scaleFactor = 1.0
        compare(scaleSpy.count, 0)
        Theme.scaleFactor = 2.0
        compare(scaleSpy.count, 1)
        Theme.scaleFactor = 2.0
        compare(scaleSpy.count, 1)
        Theme.scaleFactor = 1.0
    }

    function test_valueFormat() {
        compare(gain.interpretValue(0x7F80), "-0.5")
        compare(gain.interpretUnits(0x7F80), " dB")
        compare(gain.interpretValue(0), "-Inf")
        compare(gain.interpretValue(0x0ABC, 1.0, TWCCFormat.RAW_HEX), "0x0abc")
        compare(plain.interpretValue(1234), "1234")
        plain.compressUnits = true
        compare(plain.interpretUnits(17874, 1.0, TWCCFormat.TIME_SEC), "ms")
    }
}
