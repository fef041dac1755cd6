// The status bar at the bottom of the main and the additional window: logo, connection text
// (a click shows the connection status), last preset and monitor point while connected, help,
// "New Window" and the error / notification indicator.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

Rectangle {
    id: logoBar
    color: "#101010"
    implicitHeight: 35

    property bool isMainWindow: true
    property bool childWindowOpen: false
    // 0 nothing shown, 1 a notification, 2 an error.
    property int indicatorState: 0
    property int lastSceneNumber: 0xFFFF

    signal helpRequested()
    signal newWindowRequested()

    // The connection text: the first state that holds names it.
    function connectionText(manager) {
        if (!manager)
            return "Not Connected"
        if (manager.connectingToUnit)
            return "Connecting to " + manager.connectedUnitName + "\n(" + manager.connectionCompletionPercent + "%)"
        if (manager.writingConfig)
            return "Saving... (" + manager.configProgress + "%)"
        if (manager.restoringConfig)
            return "Restoring... (" + manager.configProgress + "%)"
        if (manager.connectedToUnit)
            return "Connected to " + manager.connectedUnitName
        return "Not Connected"
    }

    function sceneLabel(number) {
        if (number === 0xFFFF || number === undefined || number < 0)
            return ""
        var scenes = systemManager.sceneManager
        if (scenes && scenes.sceneNameBackend && typeof scenes.sceneNameBackend.sceneLabelForIndex === "function")
            return String(scenes.sceneNameBackend.sceneLabelForIndex(number))
        return String(number + 1)
    }

    function refreshLastScene() {
        var scenes = systemManager.sceneManager
        lastSceneNumber = scenes && scenes.lastSceneNumberRecalled !== undefined ? scenes.lastSceneNumberRecalled : 0xFFFF
    }

    function showIndicator(isError) {
        if (isError)
            indicatorState = 2
        else if (indicatorState === 0)
            indicatorState = 1
    }

    Connections {
        target: systemManager
        ignoreUnknownSignals: true
        function onErrorOccurred(whichComboEntry, errorText) { logoBar.showIndicator(true) }
        function onNotificationOccurred() { logoBar.showIndicator(false) }
        function onForceViewToLatestError() { logoBar.indicatorState = 0 }
        function onForceViewToLatestNotification() { logoBar.indicatorState = 0 }
        function onSceneManagerChanged() { logoBar.refreshLastScene() }
    }
    Connections {
        target: systemManager.sceneManager ? systemManager.sceneManager : null
        ignoreUnknownSignals: true
        function onLastRecalledSceneNumberSignal() { logoBar.refreshLastScene() }
        function onSceneNamesChanged() { logoBar.refreshLastScene() }
    }
    Component.onCompleted: refreshLastScene()

    Row {
        id: leftRow
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/Logo_Btm_Bar.png"
        }
        Text {
            id: connectionStatus
            objectName: "statusBarConnectionText"
            anchors.verticalCenter: parent.verticalCenter
            width: 230
            text: logoBar.connectionText(systemManager)
            textFormat: Text.PlainText   // the unit name comes from the network
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: lineCount > 1 ? 12 : 14
            MouseArea {
                anchors.fill: parent
                onClicked: systemManager.forceViewToConnectionStatus()
            }
        }
        Text {
            objectName: "lastPresetText"
            anchors.verticalCenter: parent.verticalCenter
            visible: systemManager.connectedToUnit
            width: 170
            elide: Text.ElideRight
            text: "Last Preset: " + logoBar.sceneLabel(logoBar.lastSceneNumber)
            textFormat: Text.PlainText
            color: BrindletEnums.plainMid
            font.pixelSize: 13
        }
        Text {
            objectName: "monitorPointText"
            anchors.verticalCenter: parent.verticalCenter
            visible: systemManager.connectedToUnit
            width: 200
            elide: Text.ElideRight
            text: "Monitor Point:\n" + systemManager.monitorPointInfo
            textFormat: Text.PlainText
            color: BrindletEnums.plainMid
            font.pixelSize: 12
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Image {
            objectName: "statusBarHelpButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 26; height: 26
            sourceSize: Qt.size(26, 26)
            source: "qrc:/HelpQuestion.svg"
            MouseArea {
                anchors.fill: parent
                onClicked: logoBar.helpRequested()
            }
        }
        BrindletButton {
            objectName: "newWindowButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 100; height: 26
            text: "New Window"
            visible: logoBar.isMainWindow && !logoBar.childWindowOpen
            onClicked: logoBar.newWindowRequested()
        }
        Image {
            objectName: "indicatorIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: 26; height: 26
            visible: logoBar.indicatorState !== 0
            source: logoBar.indicatorState === 2 ? "qrc:/Error_Icon.png"
                                                 : logoBar.indicatorState === 1 ? "qrc:/Notification_Icon.png" : ""
            MouseArea {
                id: indicatorMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    var wasError = logoBar.indicatorState === 2
                    logoBar.indicatorState = 0
                    if (wasError)
                        systemManager.forceViewToLatestError()
                    else
                        systemManager.forceViewToLatestNotification()
                }
            }
            ToolTip.visible: indicatorMouse.containsMouse
            ToolTip.delay: 1500
            ToolTip.timeout: 2000
            ToolTip.text: logoBar.indicatorState === 2 ? "Error detected... Click to view logs"
                                                       : "Notification detected... Click to view logs"
        }
    }
}
