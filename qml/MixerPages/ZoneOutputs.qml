// stand-in: routing replaces it.
import QtQuick 2.15

ProcessingPlaceholder {
    objectName: "zoneOutputs"
    property var zoneChannelBackend: null
    property var gridSelection: null
    title: "Outputs/Limiters"
}
