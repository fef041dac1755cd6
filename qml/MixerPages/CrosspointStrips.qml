// stand-in: xpoint replaces it.
import QtQuick 2.15

ProcessingPlaceholder {
    objectName: "crosspointStrips"
    property var channelBackend: null
    property var gridSelection: null
    title: "Crosspoint Routing"
}
