import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml"

// The Logs tab: the combined log shown first, the export asks for a file while busy, the
// alarm jumps to the newest error in the combined log (network unit) or the application's
// log (otherwise), and "Clear logs?" confirmed clears through the manager.
Item {
    id: root
    width: 900
    height: 400

    function entry(text, error) {
        return { text: text, date: new Date(2024, 1, 1, 10, 0, 0), level: error ? 2 : 3, error: error,
                 notification: false, old: false, isUnitEvent: false }
    }

    QtObject {
        id: manager
        property bool isBusy: false
        property var eventLogCombined: [entry("c0", true), entry("c1", false), entry("c2", true), entry("c3", false)]
        property var eventLogLocal: [entry("l0", true), entry("l1", false)]
        property var eventLogUnit: []
        property var written: []
        property int suppressed: 0
        signal unitEventOccurred()
        signal localEventOccurred()
        signal oldEventsSuppressed()
        signal forceViewToLatestError()
        signal forceViewToLatestNotification()
        function writeEventLogs(url) { written.push(String(url)) }
        function suppressOldEvents() { suppressed++ }
    }

    EventLogsTab { id: tab; anchors.fill: parent; manager: manager }

    SignalSpy { id: wanted; target: tab; signalName: "exportFileWanted" }

    TestCase {
        name: "EventLogsTab"
        when: windowShown

        function test_views_export_alarm_and_clear() {
            var combined = findChild(tab, "combinedView")
            var local = findChild(tab, "localView")
            verify(combined.visible)
            verify(!local.visible)
            verify(combined.showEventOrigin)

            // Export: busy while the page asks for the file; cancelling ends the busy state.
            mouseClick(findChild(tab, "exportLogsButton"))
            compare(wanted.count, 1)
            verify(manager.isBusy)
            tab.exportCancelled()
            verify(!manager.isBusy)
            tab.exportTo("file:///tmp/events.txt")
            compare(manager.written, ["file:///tmp/events.txt"])

            // The alarm without a network unit: the application's log, its newest error.
            manager.forceViewToLatestError()
            compare(tab.selectedLog, 1)
            verify(local.visible)
            compare(local.highlightIndex, 0)
            // With a network unit: the combined log.
            tab.networkUnitConnected = true
            manager.forceViewToLatestError()
            compare(tab.selectedLog, 0)
            compare(combined.highlightIndex, 2)
            manager.oldEventsSuppressed()
            compare(combined.highlightIndex, -1)

            mouseClick(findChild(tab, "logRadio2"))
            compare(tab.selectedLog, 2)
            verify(findChild(tab, "unitView").visible)

            var confirm = findChild(tab, "clearLogsConfirm")
            verify(confirm)
            confirm.ok()
            compare(manager.suppressed, 1)
        }
    }
}
