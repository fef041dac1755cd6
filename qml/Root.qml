// The main window: the tab bar, the pages, the busy overlay, the main message dialog, the
// time-sync popup and the status bar.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import BrindletComponents 1.0
import BrindletEnums 1.0
import "qrc:/qml"

Window {
    id: mainWindow
    objectName: "mainWindow"
    title: "ZRX System Manager"
    width: 1024
    height: 768
    minimumWidth: 1024
    minimumHeight: 750
    color: "black"
    Material.theme: Material.Dark
    Material.accent: BrindletEnums.tintBright

    // Requests that came while busy (or, for the time sync, while the main dialog is up).
    property bool mainDialogPending: false
    property bool timeSyncPending: false
    // The additional window (MainChild.qml) while it is open.
    property var childWindow: null
    readonly property bool connected: systemManager.connectedToUnit
    readonly property bool hasConfigPermission: connected && !!systemManager.currentUserPermissions
                                                && systemManager.currentUserPermissions.hasPermission(UserPermissions.CONFIG_PERMISSION)
    property alias tabBarIndex: tabBar.currentIndex
    // Shared by the Configure and Manage pages: made with the first of them.
    readonly property var gridSelectionPopup: gridSelectionLoader.item
    // The pages behind the tabs other than System are built when their tab is first selected
    // (the window's first frame does not wait for them) and kept from then on.
    readonly property var channelsPage: channelsPageLoader.item
    readonly property var assignPage: assignPageLoader.item

    function pageAvailable(url) {
        var component = Qt.createComponent(url)
        var ready = component.status === Component.Ready
        component.destroy()
        return ready
    }

    // The popups not seen at start are made when first wanted (by URL, so that the window's
    // own start does not load their types) and kept from then on.
    function sharedGridSelectionPopup() {
        if (!gridSelectionLoader.item)
            gridSelectionLoader.setSource("qrc:/qml/SharedGridSelection.qml", { parent: mainWindow.contentItem })
        return gridSelectionLoader.item
    }
    function mainDialog() {
        if (!mainDialogLoader.item)
            mainDialogLoader.setSource("qrc:/qml/MainMessageDialog.qml")
        return mainDialogLoader.item
    }
    function timeSyncPopup() {
        if (!timeSyncLoader.item)
            timeSyncLoader.setSource("qrc:/qml/TimeSyncPopup.qml")
        return timeSyncLoader.item
    }
    function mainDialogOpen() { return !!mainDialogLoader.item && mainDialogLoader.item.opened }

    // ---- functions offered to the pages
    function mainWindowWidth() { return width }
    function mainWindowHeight() { return height }
    function mapToMainWindow(item, x, y) { return item.mapToItem(mainWindow.contentItem, x, y) }

    function openSystemManagerDialog() {
        if (systemManager.isBusy) {
            mainDialogPending = true
            return
        }
        mainDialogPending = false
        mainDialog().open()
    }

    // The time-sync question; mismatch is the unit's own report of a drifted clock. It waits
    // while busy and while the main dialog is up.
    function openConfirmSyncTime(mismatch) {
        timeSyncPopup().mismatch = !!mismatch
        if (systemManager.isBusy || mainDialogPending || mainDialogOpen()) {
            timeSyncPending = true
            return
        }
        timeSyncPending = false
        timeSyncPopup().open()
    }

    function jumpToInputStrip(whichInput, whichTab) {
        if (!connected)
            return
        tabBar.currentIndex = 3
        if (channelsPage && typeof channelsPage.jumpToInputStrip === "function")
            channelsPage.jumpToInputStrip(whichInput, whichTab)
    }
    function jumpToZoneStrip(whichZone, whichTab) {
        if (!connected)
            return
        tabBar.currentIndex = 3
        if (channelsPage && typeof channelsPage.jumpToZoneStrip === "function")
            channelsPage.jumpToZoneStrip(whichZone, whichTab)
    }
    function openZonesConfig() {
        if (!hasConfigPermission)
            return
        tabBar.currentIndex = 1   // builds the page when it is shown for the first time
        if (configurePage.item && typeof configurePage.item.openZonesConfig === "function")
            configurePage.item.openZonesConfig()
    }

    function helpStringOf(page) {
        return page && typeof page.contextualHelpString === "function" ? page.contextualHelpString() : ""
    }
    // The help of the visible page (checked in this order).
    function contextualHelpString() {
        var pages = [channelsPage, systemPage, configurePage.item, managePage.item, assignPage]
        var holders = [channelsPageLoader, systemPage, configurePage, managePage, assignPageLoader]
        for (var i = 0; i < pages.length; ++i)
            if (pages[i] && holders[i].visible)
                return helpStringOf(pages[i])
        return ""
    }
    function openHelp() { systemManager.showHelpContext(contextualHelpString()) }

    function showSystemTab(index) {
        tabBar.currentIndex = 0
        systemPage.tabBarIndex = index
    }

    function openChildWindow() {
        if (childWindow || typeof appRoot === "undefined")
            return
        childWindow = appRoot.createNonTransientChild(x + 40, y + 40)
        if (childWindow)
            childWindow.closing.connect(function() { childWindow = null })
    }

    function busyChanged() {
        busyAnimation.currentFrame = 0
        if (systemManager.isBusy) {
            busyOverlay.open()
            return
        }
        busyOverlay.close()
        if (mainDialogPending)
            openSystemManagerDialog()
        else if (timeSyncPending)
            openConfirmSyncTime(timeSyncPopup().mismatch)
    }

    onClosing: {
        if (childWindow)
            childWindow.close()
        if (typeof appRoot !== "undefined")
            appRoot.closeAllSims()
        systemManager.closingMainWindow()
    }

    Connections {
        target: systemManager
        function onShowMainDialogSignal(dialogMessage, jumpToUnitTab) {
            mainWindow.mainDialog().messageText = dialogMessage
            if (jumpToUnitTab)
                mainWindow.showSystemTab(0)
            mainWindow.openSystemManagerDialog()
        }
        function onIsBusyChanged() { mainWindow.busyChanged() }
        function onForceViewToLatestError() { mainWindow.showSystemTab(2) }
        function onForceViewToLatestNotification() { mainWindow.showSystemTab(2) }
        function onForceViewToConnectionStatus() { mainWindow.showSystemTab(0) }
        function onConnectionStatusChanged() {
            if (typeof appRoot !== "undefined")
                appRoot.closeAllSims()
            if (!systemManager.connectedToUnit)
                tabBar.currentIndex = 0
        }
        function onJumpToZonesConfigSignal() {
            mainWindow.raise()
            mainWindow.openZonesConfig()
        }
        function onUnitTimeSyncNeededSignal() { mainWindow.openConfirmSyncTime(true) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            TabBar {
                id: tabBar
                objectName: "mainTabBar"
                Layout.fillWidth: true
                TabButton {
                    objectName: "tabSystem"
                    text: "System"
                    // Nothing to navigate to while not connected.
                    Keys.onPressed: event.accepted = !mainWindow.connected
                }
                TabButton { objectName: "tabConfigure"; text: "Configure"; enabled: mainWindow.hasConfigPermission }
                TabButton { objectName: "tabManage"; text: "Manage"; enabled: mainWindow.connected }
                TabButton { objectName: "tabChannels"; text: "Channels"; enabled: mainWindow.connected }
                TabButton { objectName: "tabAssign"; text: "Assign"; enabled: mainWindow.connected }
            }
            ToolButton {
                objectName: "fullScreenButton"
                Layout.preferredHeight: tabBar.height
                Layout.preferredWidth: tabBar.height
                onClicked: mainWindow.visibility = mainWindow.visibility === Window.FullScreen
                                                   ? Window.Windowed : Window.FullScreen
                background: Rectangle { color: parent.hovered ? "#404040" : tabBar.background.color }
                // Four corners: out to full screen; drawn inwards to leave it.
                contentItem: Item {
                    id: corners
                    readonly property bool full: mainWindow.visibility === Window.FullScreen
                    Repeater {
                        model: 4
                        Item {
                            readonly property bool isRight: index % 2 === 1
                            readonly property bool isBottom: index >= 2
                            x: corners.width / 2 + (isRight ? 4 : -14)
                            y: corners.height / 2 + (isBottom ? 2 : -12)
                            width: 10; height: 10
                            readonly property bool alongX: corners.full ? !isRight : isRight
                            readonly property bool alongY: corners.full ? !isBottom : isBottom
                            Rectangle { x: 0; y: parent.alongY ? 8 : 0; width: 10; height: 2; color: "white" }
                            Rectangle { x: parent.alongX ? 8 : 0; y: 0; width: 2; height: 10; color: "white" }
                        }
                    }
                }
                ToolTip.visible: hovered
                ToolTip.delay: 1000
                ToolTip.text: mainWindow.visibility === Window.FullScreen ? "Leave full screen" : "Full screen"
            }
        }

        Rectangle {
            id: pageArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            gradient: Gradient {
                GradientStop { position: 0.0; color: BrindletEnums.gradientTop }
                GradientStop { position: 1.0; color: BrindletEnums.gradientBottom }
            }
            StackLayout {
                anchors.fill: parent
                currentIndex: tabBar.currentIndex
                UnitForm {
                    id: systemPage
                    objectName: "systemPage"
                }
                Loader {
                    id: configurePage
                    objectName: "configurePage"
                    property bool wanted: false
                    onVisibleChanged: if (visible) wanted = true
                    // The page written for the tab, once it is in the program.
                    source: wanted && mainWindow.pageAvailable("qrc:/ConfigureForm.qml") ? "qrc:/ConfigureForm.qml" : ""
                    onLoaded: {
                        if (item.gridSelectionPopup !== undefined)
                            item.gridSelectionPopup = mainWindow.sharedGridSelectionPopup()
                        if (item.hasConfigPermission !== undefined)
                            item.hasConfigPermission = Qt.binding(function() { return mainWindow.hasConfigPermission })
                    }
                }
                Loader {
                    id: managePage
                    objectName: "managePage"
                    property bool wanted: false
                    onVisibleChanged: if (visible) wanted = true
                    source: wanted && mainWindow.pageAvailable("qrc:/ManageForm.qml") ? "qrc:/ManageForm.qml" : ""
                    onLoaded: {
                        if (item.gridSelectionPopup !== undefined)
                            item.gridSelectionPopup = mainWindow.sharedGridSelectionPopup()
                    }
                }
                // By URL, so that the window's own loading does not load these pages' types.
                Loader {
                    id: channelsPageLoader
                    objectName: "channelsPageLoader"
                    onVisibleChanged: if (visible && !item) setSource("qrc:/ChannelForm.qml", { objectName: "channelsPage" })
                }
                Loader {
                    id: assignPageLoader
                    objectName: "assignPageLoader"
                    onVisibleChanged: if (visible && !item) setSource("qrc:/OverviewForm.qml", { objectName: "assignPage" })
                }
            }
        }

        LogoBar {
            id: logoBar
            objectName: "logoBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 35
            isMainWindow: true
            childWindowOpen: mainWindow.childWindow !== null
            onHelpRequested: mainWindow.openHelp()
            onNewWindowRequested: mainWindow.openChildWindow()
        }
    }

    Loader { id: gridSelectionLoader; objectName: "gridSelectionPopupLoader" }
    Loader { id: timeSyncLoader; objectName: "timeSyncPopupLoader" }
    // The main message dialog; its closing lets a held time-sync question through.
    Loader { id: mainDialogLoader; objectName: "mainDialogLoader" }
    Connections {
        target: mainDialogLoader.item
        function onClosed() {
            if (mainWindow.timeSyncPending && !mainWindow.mainDialogPending)
                mainWindow.openConfirmSyncTime(mainWindow.timeSyncPopup().mismatch)
        }
    }

    // While busy: the whole window dimmed and blocked, the busy animation in the middle.
    Popup {
        id: busyOverlay
        objectName: "busyOverlay"
        modal: true
        dim: false
        closePolicy: Popup.NoAutoClose
        parent: Overlay.overlay
        x: 0; y: 0
        z: 100
        width: mainWindow.width
        height: mainWindow.height
        padding: 0
        enter: null
        exit: null
        background: Rectangle { color: "#88FFFFFF" }
        Component.onCompleted: if (systemManager.isBusy) open()

        AnimatedImage {
            id: busyAnimation
            objectName: "busyAnimation"
            anchors.centerIn: parent
            source: "qrc:/BusyAnim.gif"
            playing: false
        }
        Timer {
            objectName: "busyAnimationTimer"
            interval: 500
            repeat: true
            running: busyOverlay.visible
            onTriggered: if (busyAnimation.frameCount > 0)
                             busyAnimation.currentFrame = (busyAnimation.currentFrame + 1) % busyAnimation.frameCount
        }
        BrindletButton {
            objectName: "cancelConnectButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: busyAnimation.bottom
            anchors.topMargin: 30
            width: 120; height: 36
            text: "Cancel"
            visible: systemManager.connectingToUnit
            onClicked: if (typeof systemManager.cancelConnection === "function")
                           systemManager.cancelConnection()
        }
    }
}
