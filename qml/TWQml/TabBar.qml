import QtQuick 2.15

// A row of tabs, one per text of `tabs`; a click makes a tab current.
Row {
    id: bar
    property var tabs: []
    property int currentIndex: 0
    property string style: "GREY"
    Repeater {
        model: bar.tabs
        Tab {
            text: modelData
            style: bar.style
            active: index === bar.currentIndex
            onClicked: bar.currentIndex = index
        }
    }
}
