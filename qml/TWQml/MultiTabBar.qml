import QtQuick 2.15

// Tabs in several rows (`rows`: a list of lists of texts); the current tab is one index over
// all rows.
Column {
    id: bar
    property var rows: []
    property int currentIndex: 0
    property string style: "GREY"
    function _offset(row) {
        var n = 0
        for (var i = 0; i < row; ++i)
            n += bar.rows[i].length
        return n
    }
    Repeater {
        model: bar.rows
        Row {
            readonly property int offset: bar._offset(index)
            Repeater {
                model: modelData
                Tab {
                    text: modelData
                    style: bar.style
                    active: parent.offset + index === bar.currentIndex
                    onClicked: bar.currentIndex = parent.offset + index
                }
            }
        }
    }
}
