// The invisible root of the application: the splash and main-window loaders, the pop-out
// windows (controller simulators and the front panel) and the one hovered and one pressed
// shared control.
import QtQuick 2.15
import QtQuick.Window 2.15

Item {
    id: appRoot
    objectName: "appRoot"

    // Controller simulator windows, in the order they were opened.
    property var popoutWindows: []
    property var frontPanelWindow: null
    property var hoveredControl: null
    property var pressedControl: null
    readonly property var mainWindow: mainWindowLoader.item
    // The main window's component, loaded on the QML loader's thread while the splash is up;
    // the main window's loader then finds its types loaded.
    property var mainWindowPreload: null

    // ---- the hovered / pressed registry of the shared controls
    function brindletComponentSetHovered(control) {
        if (hoveredControl && hoveredControl !== control && typeof hoveredControl.cancelHovered === "function")
            hoveredControl.cancelHovered()
        hoveredControl = control
    }
    function brindletComponentCancelHovered(control) {
        if (hoveredControl === control)
            hoveredControl = null
    }
    function brindletComponentSetPressed(control) {
        if (pressedControl && pressedControl !== control && typeof pressedControl.cancelPressed === "function")
            pressedControl.cancelPressed()
        pressedControl = control
    }
    function brindletComponentCancelPressed(control) {
        if (pressedControl === control)
            pressedControl = null
    }

    // ---- windows
    // The additional window showing only the Channels page (Root.qml keeps the one it opens).
    function createNonTransientChild(x, y) {
        var component = Qt.createComponent("qrc:/MainChild.qml")
        if (component.status !== Component.Ready) {
            console.warn("Unable to create the additional window:", component.errorString())
            return null
        }
        var window = component.createObject(null, { x: x, y: y })
        if (window)
            window.show()
        return window
    }

    function createIPSimPopoutWindow(x, y, titleText, simBackendObject) {
        var component = Qt.createComponent("qrc:/IPCPopoutWindow.qml")
        if (component.status !== Component.Ready) {
            console.warn("Unable to create the simulator window:", component.errorString())
            return null
        }
        var window = component.createObject(null, { x: x, y: y, title: titleText, simBackend: simBackendObject,
                                                      mainWindow: mainWindowLoader.item })
        if (!window)
            return null
        var list = popoutWindows.slice()
        list.push(window)
        popoutWindows = list
        window.show()
        return window
    }

    function createFrontPanelSimPopoutWindow(x, y) {
        if (frontPanelWindow) {
            frontPanelWindow.raise()
            return frontPanelWindow
        }
        systemManager.createFrontPanelBackend()
        var component = Qt.createComponent("qrc:/FrontPanel.qml")
        if (component.status !== Component.Ready) {
            console.warn("Unable to create the front-panel window:", component.errorString())
            return null
        }
        frontPanelWindow = component.createObject(null, { x: x, y: y, title: "Front Panel",
                                                          mainWindow: mainWindowLoader.item })
        if (frontPanelWindow) {
            frontPanelWindow.closing.connect(function() { frontPanelWindowClosed() })
            frontPanelWindow.show()
        }
        return frontPanelWindow
    }

    function frontPanelWindowClosed() {
        var window = frontPanelWindow
        frontPanelWindow = null
        if (window) {
            systemManager.clearFrontPanelBackend()
            window.destroy()
        }
    }

    function removePopoutWindowFromList(window) {
        var index = popoutWindows.indexOf(window)
        if (index < 0)
            return
        var list = popoutWindows.slice()
        list.splice(index, 1)
        popoutWindows = list
    }

    function popoutWindowForSim(sim) {
        for (var i = 0; i < popoutWindows.length; ++i)
            if (popoutWindows[i].simBackend === sim)
                return popoutWindows[i]
        return null
    }

    function popoutWindowForFrontEnd() { return frontPanelWindow }

    function closeAllSims() {
        var windows = popoutWindows.slice()
        popoutWindows = []
        for (var i = 0; i < windows.length; ++i)
            windows[i].close()
        if (frontPanelWindow)
            frontPanelWindow.close()
    }

    // ---- start-up: the splash, then (100 ms after it was made) the main window
    Loader {
        id: splashLoader
        objectName: "splashLoader"
        active: systemManager.showSplashScreen
        source: "qrc:/Splash.qml"
        // Shown here: a window whose parent item is in no window would wait for one before it
        // showed itself, and the root is in none.
        onLoaded: {
            item.show()
            mainWindowTimer.start()
            mainWindowPreload = Qt.createComponent("qrc:/Root.qml", Component.Asynchronous)
        }
    }

    Timer {
        id: mainWindowTimer
        objectName: "mainWindowTimer"
        interval: 100
        repeat: false
        // The loader does not load the main window while its preload is still under way: a
        // second, synchronous load of a component being loaded on the loader's thread can
        // wait for ever on a busy machine. It goes on as soon as the preload has ended.
        onTriggered: {
            var preload = mainWindowPreload
            if (preload && preload.status === Component.Loading) {
                // The program may be ending while the preload is under way: its objects are
                // then gone when the preload's status changes, and nothing is loaded.
                preload.statusChanged.connect(function() {
                    if (preload.status !== Component.Loading && mainWindowLoader)
                        mainWindowLoader.active = true
                })
            } else {
                mainWindowLoader.active = true
            }
        }
    }

    Loader {
        id: mainWindowLoader
        objectName: "mainWindowLoader"
        active: !systemManager.showSplashScreen
        asynchronous: false
        source: "qrc:/Root.qml"
        onLoaded: {
            item.show()
            splashLoader.active = false
            mainWindowPreload = null
        }
        // Without its main window the program could be neither used nor closed: it ends.
        onStatusChanged: {
            if (status === Loader.Error) {
                console.error("Unable to load the main window")
                splashLoader.active = false
                Qt.exit(-1)
            }
        }
    }
}
