import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml"
import "qrc:/"

// The control-group strips against stand-in groups: every group has a strip in a row that
// scrolls, a click on a strip's header selects its group and the title follows, and the
// scroll bar's sides step the row one group at a time.
Item {
    id: root
    width: 1000; height: 800

    QtObject {
        id: systemManager
        property bool connectedToUnit: true
        property int selectedGroup: 0
        property var groupBackends: ListModel {}
        signal connectionStatusChanged()
        function groupSelected(g) { selectedGroup = g }
    }

    Loader { id: loader; active: false; sourceComponent: Component { GroupStrips {} } }

    TestCase {
        name: "GroupStrips"
        when: windowShown

        function init() {
            systemManager.groupBackends.clear()
            for (var g = 0; g < 32; ++g)
                systemManager.groupBackends.append({ channelNumber: g, name: "Group " + (g + 1), colour: "#2060a0" })
            systemManager.selectedGroup = 0
            loader.active = true
        }
        function cleanup() { loader.active = false }
        function row() { return findChild(loader.item, "groupStripsRow") }

        function test_everyGroupHasAStripAndTheRowScrolls() {
            compare(row().count, 32)
            compare(row().width, 700)
            verify(row().contentWidth > row().width)
            compare(findChild(loader.item, "selectedGroupTitle").text, "Selected Control Group: 1")
        }

        function test_aHeaderSelectsItsGroup() {
            var strip = findChild(row().contentItem, "groupStrip4")
            verify(strip !== null)
            var header = findChild(strip, "stripHeader")
            mouseClick(header, header.width / 2, header.height / 2)
            compare(systemManager.selectedGroup, 4)
            compare(findChild(loader.item, "selectedGroupTitle").text, "Selected Control Group: 5")
        }

        function test_theScrollBarsSidesStepOneGroup() {
            var bar = findChild(loader.item, "groupStripsScrollBar")
            bar.clickedRight()
            compare(row().contentX, 85)
            bar.clickedRight()
            compare(row().contentX, 170)
            bar.clickedLeft()
            compare(row().contentX, 85)
            systemManager.connectionStatusChanged()
            compare(row().contentX, 0)
        }
    }
}
