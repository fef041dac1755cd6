import QtQuick 2.15
import QtQuick.Controls 2.15

// The list of a list-selection widget in a popup; choosing a row closes it.
Popup {
    id: popup
    property var backend: null
    width: 160
    height: Math.min(300, (backend && backend.descriptions ? backend.descriptions.length : 0) * 28 + 2)
    padding: 1
    ListBox {
        anchors.fill: parent
        backend: popup.backend
        Connections {
            target: popup.backend
            ignoreUnknownSignals: true
            function onCurrentIndexChanged() { popup.close() }
        }
    }
}
