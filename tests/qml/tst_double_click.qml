import QtQuick 2.15
import QtTest 1.15
import Brindlet 1.0

// The double-click filter takes double clicks and right clicks away from the text field in it.
Item {
    id: root
    width: 300; height: 200

    Component {
        id: thiefComponent
        DoubleClickThief {
            property alias input: input
            width: 200; height: 40
            TextInput {
                id: input
                anchors.fill: parent
                text: "alpha beta gamma"
                font.pixelSize: 14
                selectByMouse: true
                // Right presses that reach the field are counted.
                property int rightPresses: 0
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onPressed: { input.rightPresses++; mouse.accepted = false }
                }
            }
        }
    }

    SignalSpy { id: doubleSpy; signalName: "doubleClicked" }
    SignalSpy { id: rightSpy; signalName: "rightMouseClicked" }

    TestCase {
        name: "DoubleClickThief"
        when: windowShown

        function makeThief(stealDouble, stealRight) {
            var thief = createTemporaryObject(thiefComponent, root)
            thief.stealDoubleClick = stealDouble
            thief.stealRightClick = stealRight
            doubleSpy.target = thief; doubleSpy.clear()
            rightSpy.target = thief; rightSpy.clear()
            return thief
        }

        function test_defaults() {
            var thief = createTemporaryObject(thiefComponent, root)
            compare(thief.stealDoubleClick, true)
            compare(thief.stealRightClick, false)
        }

        function test_doubleClickTaken() {
            var thief = makeThief(true, false)
            mouseDoubleClickSequence(thief.input, 10, 20)
            compare(doubleSpy.count, 1)
            compare(thief.input.selectedText, "")
            // A right-button double click counts as a double click too.
            mouseDoubleClickSequence(thief.input, 10, 20, Qt.RightButton)
            compare(doubleSpy.count, 2)
            compare(rightSpy.count, 0)
        }

        function test_textEditSetting() {
            // Double clicks are left to the field (it selects a word); right clicks are taken.
            var thief = makeThief(false, true)
            mouseDoubleClickSequence(thief.input, 10, 20)
            compare(doubleSpy.count, 0)
            compare(thief.input.selectedText, "alpha")
            mousePress(thief.input, 10, 20, Qt.RightButton)
            compare(thief.input.rightPresses, 0)
            compare(rightSpy.count, 0)
            mouseRelease(thief.input, 10, 20, Qt.RightButton)
            compare(rightSpy.count, 1)
            compare(thief.input.rightPresses, 0)
        }

        function test_rightClickPassedWhenNotTaken() {
            var thief = makeThief(true, false)
            mousePress(thief.input, 10, 20, Qt.RightButton)
            mouseRelease(thief.input, 10, 20, Qt.RightButton)
            compare(thief.input.rightPresses, 1)
            compare(rightSpy.count, 0)
        }

        function test_writesAlwaysNotify() {
            var thief = makeThief(true, false)
            var count = 0
            thief.stealDoubleClickChanged.connect(function() { count++ })
            thief.stealDoubleClick = true
            thief.stealDoubleClick = true
            compare(count, 2)
        }
    }
}
