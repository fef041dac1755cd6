import QtQuick 2.15

// Shows the current description of a list-box backend; a click opens the list to choose from.
Item {
    id: widget
    property var backend: null
    readonly property string currentText: backend && backend.descriptions && backend.currentIndex >= 0
                                          && backend.currentIndex < backend.descriptions.length
                                          ? backend.descriptions[backend.currentIndex] : ""
    readonly property alias popup: popup
    implicitWidth: 160
    implicitHeight: 28
    ListItem {
        anchors.fill: parent
        text: widget.currentText
        onClicked: popup.open()
    }
    ListSelectionPopup { id: popup; y: widget.height; backend: widget.backend }
}
