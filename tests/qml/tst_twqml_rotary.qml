import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0
import "qrc:/qml/TWQml"

// The TWQml rotary turned with the mouse: one degree per pixel from the press, right and up
// clockwise, clamped at the ends; the value reaches the driver's network peer.
Item {
    id: root
    width: 300
    height: 300

    Rotary {
        id: rotary
        x: 50; y: 50
        driver: rotaryDriver
        enableMouseControl: true
    }

    Rotary {
        id: fakeRotary
        x: 120; y: 50
    }

    Item { id: popupHolder; anchors.fill: parent }

    TestCase {
        id: testCase
        name: "TWQmlRotary"
        when: windowShown

        QtSignalSlotContinuousControllerDriver { id: rotaryDriver }

        // A driver with the external-control members that records what the rotary calls on
        // it (a script object: its upper-case method cannot be declared in a QML object).
        property var fakeDriver: null
        function makeFake() {
            return {
                value: 0.5, displayAsConnected: false, zeroValue: 0.25, calls: [],
                SetValue: function(v) { this.value = v; this.calls.push("SetValue") },
                requstDisplayAsConnectedToExternalControl: function() { this.calls.push("connect") },
                requstDisplayAsDisconnectedFromExternalControl: function() { this.calls.push("disconnect") },
                requestToggleExternalControl: function() { this.calls.push("toggle") }
            }
        }

        function initTestCase() {
            rotaryDriver.netObjectName = "TWQml Rotary Driver"
            verify(testNet.create("TWQml Rotary Peer"))
            verify(testNet.link("TWQml Rotary Driver", 4096, "TWQml Rotary Peer", 4096, true))
            verify(testNet.waitTicks(2))
        }

        function init() {
            rotaryDriver.SetValue(0.5)
            fakeDriver = makeFake()
            fakeRotary.driver = fakeDriver
            fakeRotary.tftConnectable = false
            fakeRotary.enableMouseControl = false
            fakeRotary.drawTicks = false
            fakeRotary.havePermission = true
        }

        function test_geometry() {
            compare(rotary.width, 50)
            compare(rotary.height, 50)
            fuzzyCompare(rotary.potRotation, 0, 0.01)   // position 0.5 points straight up
            compare(rotary.mouseAreaAlias.width, 30) // inset by the glow radius
            var big = Qt.createQmlObject('import "qrc:/qml/TWQml"; Rotary { scaleFactor: 2 }', root)
            compare(big.width, 100)
            compare(big.glowRadius, 20)
            big.destroy()
        }

        function test_drag_data() {
            return [
                { tag: "right 30 then up 30", moves: [[30, 0], [30, -30]], rotation: 60 },
                { tag: "down turns anticlockwise", moves: [[0, 27]], rotation: -27 },
                { tag: "beyond the clockwise end", moves: [[100, -100]], rotation: 135 },
                { tag: "beyond the anticlockwise end", moves: [[-100, 100]], rotation: -135 },
                { tag: "one pixel changes nothing", moves: [[1, -1]], rotation: 0 },
            ]
        }

        function test_drag(data) {
            var cx = 25, cy = 25
            mousePress(rotary, cx, cy)
            for (var i = 0; i < data.moves.length; ++i)
                mouseMove(rotary, cx + data.moves[i][0], cy + data.moves[i][1], -1, Qt.LeftButton)
            mouseRelease(rotary, cx + data.moves[data.moves.length - 1][0], cy + data.moves[data.moves.length - 1][1])
            fuzzyCompare(rotary.potRotation, data.rotation, 0.01)
            fuzzyCompare(rotaryDriver.value, (data.rotation + 135) / 270, 0.0001)
        }

        function test_valueReachesTheNetwork() {
            testNet.clear("TWQml Rotary Peer")
            mousePress(rotary, 25, 25)
            mouseMove(rotary, 25 + 135, 25, -1, Qt.LeftButton)
            mouseRelease(rotary, 25 + 135, 25)
            compare(rotaryDriver.value, 1.0)
            verify(testNet.waitTicks(2))
            compare(testNet.last("TWQml Rotary Peer", 4096), 0xFFFF)
        }

        function test_showsConnectedWhilePressed() {
            verify(!rotary.displayAsConnected)
            mousePress(rotary, 25, 25)
            verify(rotary.displayAsConnected)
            mouseRelease(rotary, 25, 25)
            verify(!rotary.displayAsConnected)
        }

        function test_mouseControlCallsTheDisplayRequests() {
            fakeRotary.enableMouseControl = true
            mousePress(fakeRotary, 25, 25)
            mouseMove(fakeRotary, 35, 25, -1, Qt.LeftButton)
            mouseRelease(fakeRotary, 35, 25)
            compare(fakeDriver.calls, ["connect", "SetValue", "disconnect"])
            fuzzyCompare(fakeDriver.value, 0.5 + 10 / 270, 0.0001)
        }

        function test_withoutMouseControlNothingTurns() {
            mousePress(fakeRotary, 25, 25)
            mouseMove(fakeRotary, 60, 25, -1, Qt.LeftButton)
            mouseRelease(fakeRotary, 60, 25)
            compare(fakeDriver.calls, [])
            compare(fakeDriver.value, 0.5)
        }

        function test_externalControl() {
            fakeRotary.tftConnectable = true
            verify(!fakeRotary.displayAsConnected)
            fakeDriver.displayAsConnected = true
            fakeRotary.driver = null          // a script object does not notify: bind it afresh
            fakeRotary.driver = fakeDriver
            verify(fakeRotary.displayAsConnected)
            mouseClick(fakeRotary, 25, 25)
            compare(fakeDriver.calls, ["toggle"])
            // Losing the connectable flag while connected lets go of the external control once.
            fakeRotary.tftConnectable = false
            compare(fakeDriver.calls, ["toggle", "toggle"])
            verify(!fakeRotary.displayAsConnected)
        }

        // A rotary with no travel writes nothing rather than a value divided by 0.
        function test_noTravelWritesNothing() {
            fakeRotary.enableMouseControl = true
            fakeRotary.minRotation = 0
            fakeRotary.maxRotation = 0
            mousePress(fakeRotary, 25, 25)
            mouseMove(fakeRotary, 45, 25, -1, Qt.LeftButton)
            mouseRelease(fakeRotary, 45, 25)
            compare(fakeDriver.calls, ["connect", "disconnect"])
            fakeRotary.minRotation = -135
            fakeRotary.maxRotation = 135
        }

        function test_ticks() {
            compare(fakeRotary.zeroTick, 0)
            fakeRotary.drawTicks = true
            compare(fakeRotary.zeroTick, 0.25)
        }

        function test_permissionBlocks() {
            fakeRotary.enableMouseControl = true
            fakeRotary.havePermission = false
            mousePress(fakeRotary, 25, 25)
            mouseMove(fakeRotary, 60, 25, -1, Qt.LeftButton)
            mouseRelease(fakeRotary, 60, 25)
            compare(fakeDriver.calls, [])
            compare(fakeDriver.value, 0.5)
            fakeRotary.popupParent = popupHolder
            mouseClick(fakeRotary, 25, 25)
            var popup = fakeRotary._permissionPopup
            verify(popup !== null)
            tryCompare(popup, "opened", true)
            compare(popup.title, "User Permissions")
            compare(popup.text, "Current user does not have permission to modify these settings")
            verify(popup.blocking)
            popup.close()
            tryVerify(function() { return fakeRotary._permissionPopup === null })
            fakeRotary.popupParent = undefined
        }
    }
}
