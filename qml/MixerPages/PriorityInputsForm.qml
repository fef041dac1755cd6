// stand-in: routing replaces it.
import QtQuick 2.15

ProcessingPlaceholder {
    objectName: "priorityInputsForm"
    property var channelBackend: null
    property var gridSelection: null
    title: "Priority Inputs"
}
