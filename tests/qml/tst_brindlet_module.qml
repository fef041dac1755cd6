import QtQuick 2.15
import QtTest 1.15
import BrindletComponents 1.0

// The component module: every type its listing names loads, and the singleton's palette and
// enumerations hold the values the pages rely on.
Item {
    id: root
    width: 800; height: 600

    QtObject {
        id: systemManager
        property string version: "1.2.3"
        property bool runningOnWindows: false
        property bool useANGLEActiveStatus: false
        property bool shiftKeyDown: false
        property bool controlKeyDown: false
        signal forceCloseAllPopups()
        function isIPAddressValid(text) { return /^\d+\.\d+\.\d+\.\d+$/.test(text) }
        function colourForIndex(i) { return "red" }
    }

    TestCase {
        name: "BrindletModule"
        when: windowShown

        function test_everyListedTypeLoads_data() {
            return ["BrindletButton", "BrindletRotary", "BrindletOKCancel", "BrindletFader",
                    "BrindletComboBox", "BrindletMeter", "BrindletColourPicker", "BrindletMasterControl",
                    "BrindletPopup", "BrindletSlider", "BrindletTabBar", "BrindletIPEdit",
                    "BrindletToggleButton", "BrindletTinyFader", "BrindletRadioBar", "BrindletCrosspoint",
                    "BrindletGEQFader", "BrindletImageButton", "BrindletListBox", "BrindletTextEdit",
                    "BrindletAbout", "BrindletValueEdit", "BrindletConfirmDialog", "BrindletValueText",
                    "BrindletWarningDialog", "BrindletScrollBar", "BrindletCopyPastePopup",
                    "BrindletHorizontalScrollBar", "BrindletTextBox"].map(function(t) { return { tag: t, type: t } })
        }
        function test_everyListedTypeLoads(data) {
            var made = Qt.createQmlObject("import BrindletComponents 1.0; " + data.type + " {}", root, data.type)
            verify(made !== null, data.type)
            made.destroy()
        }

        function test_palette_data() {
            return [
                { tag: "gradientTop", value: "#142d2d" }, { tag: "background", value: "#000000" },
                { tag: "formBackground", value: "#751e1e1e" }, { tag: "tintBright", value: "#5ad2d2" },
                { tag: "tintMid", value: "#466e6e" }, { tag: "tintDark", value: "#283c3c" },
                { tag: "plainDim", value: "#8c8c8c" }, { tag: "muteRed", value: "#b80000" },
                { tag: "stripBoxBorder", value: "#6c6c6c" }, { tag: "selectedTextColour", value: "#000000" }]
        }
        function test_palette(data) {
            verify(Qt.colorEqual(BrindletEnums[data.tag], data.value), data.tag)
        }

        function test_enumerations() {
            compare(BrindletEnums.Up, 0); compare(BrindletEnums.Down, 1); compare(BrindletEnums.Centre, 2)
            compare(BrindletEnums.ComboDirection.Centre, 2)
            compare(BrindletEnums.ValueTypeEnum.Gain, 1)
            compare(BrindletEnums.Raw, 0)
            compare(BrindletEnums.MillisecondsBallistics, 7)
            compare(BrindletEnums.Balance, 12)
            compare(BrindletEnums.TWTime, 18)
            compare(BrindletEnums.FrontPanelBrightness, 21)
            compare(BrindletEnums.panelSpacing, 4)
            compare(BrindletEnums.formBackgroundRadius, 3)
            compare(BrindletEnums.peqBandColours.length, 8)
            verify(Qt.colorEqual(BrindletEnums.peqBandColours[4], "#3838db"))
        }
    }
}
