// stand-in: insert replaces it.
import QtQuick 2.15

ProcessingPlaceholder {
    objectName: "insertForm"
    property int insertIndex: 0
    property var channelBackend: null
    property var gridSelection: null
    title: "Insert"
}
