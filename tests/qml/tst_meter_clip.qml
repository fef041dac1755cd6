import QtQuick 2.15
import QtTest 1.15
import TWQml 1.0

// The clip item as QML sees it: its type, defaults and property rules. Its drawing is checked
// by the C++ render test (the scene graph needs OpenGL).
TestCase {
    name: "MeterClip"

    MeterClipItem { id: clip; width: 10; height: 100 }

    SignalSpy { id: colourSpy; target: clip; signalName: "colorChanged" }
    SignalSpy { id: radiusSpy; target: clip; signalName: "radiusChanged" }

    function test_defaults() {
        compare(clip.radius, 0)
        compare(clip.invertY, false)
        compare(clip.clipHeight, 0)
        compare(clip.color, Qt.rgba(1, 1, 1, 1))
    }

    function test_rules() {
        colourSpy.clear()
        radiusSpy.clear()
        clip.color = "white"
        compare(colourSpy.count, 0)
        clip.radius = -4
        compare(clip.radius, 0)
        compare(radiusSpy.count, 0)
        clip.radius = 3
        compare(radiusSpy.count, 1)
        clip.color = "#b3000000"
        compare(colourSpy.count, 1)
        clip.clipHeight = 0.3 * clip.height
        compare(clip.clipHeight, 30)
    }
}
