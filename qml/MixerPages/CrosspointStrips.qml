// stand-in: xpoint replaces it.
// The crosspoint strips of a selected channel.
import QtQuick 2.15

ProcessingPlaceholder {
    property var channelBackend: null
    property var gridSelection: null
    width: 800; height: 440
    title: "XPoint Routing"
}
