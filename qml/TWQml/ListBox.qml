import QtQuick 2.15

// A list on a list-box backend (`descriptions`, `currentIndex`, `setCurrentIndex`): a click on
// a row selects it.
ListView {
    id: list
    property var backend: null
    clip: true
    implicitWidth: 150
    implicitHeight: 200
    model: backend ? backend.descriptions : []
    currentIndex: backend ? backend.currentIndex : -1
    delegate: ListItem {
        width: list.width
        text: modelData
        selected: index === list.currentIndex
        onClicked: if (list.backend) list.backend.setCurrentIndex(index)
    }
}
