import QtQuick 2.15
import QtTest 1.15

// The invisible root of the program (main.qml): the splash first, the main window after it;
// one hovered and one pressed shared control at a time; the simulator and front-panel windows
// closed together when the connection changes.
Item {
    id: root

    SystemManagerStandIn {
        id: systemManager
        property int frontPanelBackendsMade: 0
        function createFrontPanelBackend() { frontPanelBackendsMade++ }
    }

    Loader { id: app; source: "qrc:/main.qml" }

    Component {
        id: controlComponent
        QtObject {
            property int hoverCancels: 0
            property int pressCancels: 0
            function cancelHovered() { hoverCancels++ }
            function cancelPressed() { pressCancels++ }
        }
    }

    TestCase {
        name: "AppRoot"
        when: windowShown

        function initTestCase() {
            verify(app.item)
            // The main window comes after the splash, which then goes.
            tryVerify(function() { return app.item.mainWindow && app.item.mainWindow.visible }, 5000)
            tryVerify(function() { return !findChild(app.item, "splashLoader").item })
        }

        function test_one_additional_window() {
            var main = app.item.mainWindow
            var button = findChild(main.contentItem, "newWindowButton")
            verify(button.visible)
            mouseClick(button)
            var child = main.childWindow
            verify(child)
            compare(child.title, "ZRX System Manager")
            verify(!button.visible)   // only one at a time
            verify(findChild(child.contentItem, "channelForm") !== null)
            child.close()
            tryVerify(function() { return main.childWindow === null })
            verify(button.visible)
        }

        function test_one_hovered_and_one_pressed_control() {
            var a = controlComponent.createObject(root), b = controlComponent.createObject(root)
            var appRoot = app.item
            appRoot.brindletComponentSetHovered(a)
            appRoot.brindletComponentSetHovered(a)
            compare(a.hoverCancels, 0)
            appRoot.brindletComponentSetHovered(b)
            compare(a.hoverCancels, 1)
            compare(appRoot.hoveredControl, b)
            appRoot.brindletComponentCancelHovered(a)   // not the hovered one: no change
            compare(appRoot.hoveredControl, b)
            appRoot.brindletComponentCancelHovered(b)
            compare(appRoot.hoveredControl, null)

            appRoot.brindletComponentSetPressed(a)
            appRoot.brindletComponentSetPressed(b)
            compare(a.pressCancels, 1)
            compare(b.hoverCancels + b.pressCancels, 0)
            appRoot.brindletComponentCancelPressed(b)
            compare(appRoot.pressedControl, null)
        }

        function test_connection_change_closes_every_popout_window() {
            var appRoot = app.item
            var simA = controlComponent.createObject(root), simB = controlComponent.createObject(root)
            var windowA = appRoot.createIPSimPopoutWindow(10, 10, "Unit GPIO", simA)
            var windowB = appRoot.createIPSimPopoutWindow(20, 20, "RP 8 Slot 1", simB)
            verify(windowA && windowB)
            compare(windowA.title, "Unit GPIO")
            compare(appRoot.popoutWindowForSim(simB), windowB)
            var panel = appRoot.createFrontPanelSimPopoutWindow(30, 30)
            verify(panel)
            compare(panel.title, "Front Panel")
            compare(systemManager.frontPanelBackendsMade, 1)
            compare(appRoot.createFrontPanelSimPopoutWindow(0, 0), panel)   // one front panel
            compare(systemManager.frontPanelBackendsMade, 1)

            systemManager.connectionStatusChanged()
            compare(appRoot.popoutWindows.length, 0)
            verify(!windowA.visible)
            verify(!windowB.visible)
            compare(appRoot.popoutWindowForFrontEnd(), null)
            compare(appRoot.popoutWindowForSim(simA), null)
        }
    }
}
