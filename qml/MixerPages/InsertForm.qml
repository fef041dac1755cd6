// stand-in: insert replaces it.
// The insert page of a selected channel.
import QtQuick 2.15

ProcessingPlaceholder {
    property int insertIndex: 0
    property var channelBackend: null
    property var gridSelection: null
    title: insertIndex === 0 ? "Insert A" : "Insert B"
}
