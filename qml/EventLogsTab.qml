import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.12
import BrindletComponents 1.0

// The Logs tab of the unit page: the combined, the application's and the unit's event logs,
// "Export Logs" and "Clear Logs". manager is the object holding the lists (eventLogUnit,
// eventLogLocal, eventLogCombined), their signals and writeEventLogs / suppressOldEvents.
// The page sets networkUnitConnected (a unit on the network, not the offline one) and answers
// exportFileWanted() with a file dialog titled exportDialogTitle, filter exportDialogFilter,
// for a new file in the documents folder, then calls exportTo(url) or exportCancelled().
Item {
    id: tab

    property var manager: null
    property bool networkUnitConnected: false
    readonly property string exportDialogTitle: "Select file for event log export"
    readonly property string exportDialogFilter: "Text files (*.txt)"
    // 0 combined, 1 the application's, 2 the unit's.
    property int selectedLog: 0

    signal exportFileWanted()

    function setBusy(busy) {
        if (manager && manager.isBusy !== undefined)
            manager.isBusy = busy
    }
    function exportTo(url) {
        if (manager)
            manager.writeEventLogs(url)
    }
    function exportCancelled() { setBusy(false) }

    function showLatestErrorOrNotification(isError) {
        selectedLog = -1
        if (networkUnitConnected) {
            selectedLog = 0
            combinedView.forceViewToLatestErrorOrNotification(isError)
        } else {
            selectedLog = 1
            localView.forceViewToLatestErrorOrNotification(isError)
        }
    }
    function connectionStatusChanged() {
        combinedView.highlightIndex = -1
        localView.highlightIndex = -1
        unitView.highlightIndex = -1
    }

    Connections {
        target: tab.manager
        ignoreUnknownSignals: true
        function onUnitEventOccurred() { unitView.eventOccurred(); combinedView.eventOccurred() }
        function onLocalEventOccurred() { localView.eventOccurred(); combinedView.eventOccurred() }
        function onOldEventsSuppressed() {
            for (var v of [combinedView, localView, unitView]) {
                v.highlightIndex = -1
                v.forceViewToLatest()
            }
        }
        function onForceViewToLatestError() { tab.showLatestErrorOrNotification(true) }
        function onForceViewToLatestNotification() { tab.showLatestErrorOrNotification(false) }
    }

    Rectangle {
        id: banner
        anchors.left: parent.left
        anchors.right: parent.right
        // The title on a line of its own, the choice of log and the buttons below it: the row
        // fits the panel at the window's smallest size.
        height: 84
        color: BrindletEnums.background
        Text {
            id: bannerTitle
            objectName: "logsTitle"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.top: parent.top
            height: 36
            verticalAlignment: Text.AlignVCenter
            text: "System Event Logs"
            font.pixelSize: 18
            color: "white"
        }
        RowLayout {
            objectName: "logsControls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 4
            anchors.rightMargin: 10
            anchors.top: bannerTitle.bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            spacing: 10
            Repeater {
                model: ["Combined Log", "System Manager Log", "Connected Unit Log"]
                RadioButton {
                    objectName: "logRadio" + index
                    text: modelData
                    // A size of its own, not the program's larger font: the row fits the panel.
                    font.pixelSize: 15
                    checked: tab.selectedLog === index
                    onClicked: tab.selectedLog = index
                    contentItem: Text {
                        text: parent.text
                        font: parent.font
                        color: "white"
                        leftPadding: parent.indicator.width + parent.spacing
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
            Item { Layout.fillWidth: true }
            BrindletButton {
                objectName: "exportLogsButton"
                text: "Export Logs"
                implicitWidth: 100; implicitHeight: 30
                width: 100; height: 30
                onClicked: {
                    tab.setBusy(true)
                    tab.exportFileWanted()
                }
            }
            BrindletButton {
                objectName: "clearLogsButton"
                text: "Clear Logs"
                implicitWidth: 100; implicitHeight: 30
                width: 100; height: 30
                onClicked: clearConfirm.open()
            }
        }
    }

    Item {
        id: views
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        EventLog {
            id: combinedView
            objectName: "combinedView"
            anchors.fill: parent
            visible: tab.selectedLog === 0
            showEventOrigin: true
            model: tab.manager ? tab.manager.eventLogCombined : null
        }
        EventLog {
            id: localView
            objectName: "localView"
            anchors.fill: parent
            visible: tab.selectedLog === 1
            model: tab.manager ? tab.manager.eventLogLocal : null
        }
        EventLog {
            id: unitView
            objectName: "unitView"
            anchors.fill: parent
            visible: tab.selectedLog === 2
            model: tab.manager ? tab.manager.eventLogUnit : null
        }
        // An offline unit runs in this program and logs into its log: the unit's own pane says
        // so instead of standing empty.
        Text {
            objectName: "unitLogOfflineNote"
            anchors.centerIn: parent
            width: parent.width - 40
            visible: tab.selectedLog === 2 && !tab.networkUnitConnected
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "The offline unit runs inside this program: its events are in the System Manager Log."
            font.pixelSize: 16
            color: "white"
        }
    }

    BrindletConfirmDialog {
        id: clearConfirm
        objectName: "clearLogsConfirm"
        messageText: "Clear logs?"
        onOk: if (tab.manager) tab.manager.suppressOldEvents()
    }
}
