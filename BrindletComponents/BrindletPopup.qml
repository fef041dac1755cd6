import QtQuick 2.15
import QtQuick.Controls 2.15

// A modal popup closed by Escape and by the application's request to close every popup.
Popup {
    id: popup
    property bool ignoreForceClose: false
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    exit: null
    // The window behind is dimmed, not washed out as the Material style's light overlay does.
    Overlay.modal: Rectangle { color: "#99000000" }

    property var forceCloseSource: (typeof systemManager !== "undefined") ? systemManager : null
    property Connections forceCloseConnection: Connections {
        target: popup.forceCloseSource
        ignoreUnknownSignals: true
        function onForceCloseAllPopups() {
            if (!popup.ignoreForceClose)
                popup.close()
        }
    }
}
