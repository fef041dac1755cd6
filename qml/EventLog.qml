import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.12
import BrindletComponents 1.0

// One event log drawn newest at the top: the oldest entry lies lowest, at oldestEntryY, and
// entry i at oldestEntryY - 18 * i. Only the rows that fit are made, so that a flood of
// entries does not slow the interface.
Item {
    id: root

    property var model: null
    property bool showEventOrigin: false
    property int highlightIndex: -1

    readonly property int rowHeight: 18
    readonly property int count: model ? model.length : 0
    property real oldestEntryY: 0
    readonly property alias scrollValue: scroll.value
    // Never below zero: before the view is laid out its area may have no height yet.
    readonly property int visibleRowCount: Math.max(0, Math.floor(area.height / rowHeight) + 2)
    readonly property int firstShownIndex: Math.max(0, Math.floor((oldestEntryY - area.height) / rowHeight))

    // The model's length now (the count binding may not have followed a new model yet).
    function entryCount() { return model ? model.length : 0 }

    onModelChanged: {
        if (highlightIndex >= entryCount())
            highlightIndex = -1
        eventOccurred()
    }

    // oldestEntryY after the scroll bar moved; less is 18 after clicking below and dragging.
    function oldestYForValue(less) {
        return Math.max((1 - scroll.value) * (entryCount() - 1) * rowHeight,
                        Math.min((entryCount() - 1) * rowHeight, area.height - less))
    }

    function forceViewToLatest() {
        scroll.value = 0
        oldestEntryY = entryCount() > 0 ? (entryCount() - 1) * rowHeight : 0
    }

    function eventOccurred() {
        if (!model)
            return
        if (!scroll.dragging && highlightIndex < 0) {
            forceViewToLatest()
        } else if (entryCount() > 1) {
            scroll.value = Math.max(0, Math.min(1, 1 - oldestEntryY / ((entryCount() - 1) * rowHeight)))
        } else {
            forceViewToLatest()
        }
    }

    function forceViewToLatestErrorOrNotification(isError) {
        var found = 0
        for (var i = entryCount() - 1; i >= 0; --i) {
            var item = model[i]
            if (!item.old && (isError ? item.error : item.notification)) {
                found = i
                break
            }
        }
        highlightIndex = found
        if (entryCount() <= 1) {
            scroll.value = 0
            oldestEntryY = 0
        } else {
            scroll.value = 1 - found / (entryCount() - 1)
            oldestEntryY = oldestYForValue(0)
        }
    }

    function rowText(item) {
        var origin = showEventOrigin ? (item.isUnitEvent ? ": [UNIT] " : ": [MNGR] ") : ": "
        return " " + Qt.formatDate(item.date, Qt.locale().dateFormat(Locale.ShortFormat)) + " "
                + Qt.formatTime(item.date, Qt.locale().timeFormat(Locale.ShortFormat)) + origin + item.text
    }

    Item {
        id: area
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: scroll.left
        clip: true

        Repeater {
            id: rows
            model: root.model ? Math.min(root.visibleRowCount, Math.max(0, root.count - root.firstShownIndex)) : 0
            delegate: Item {
                id: row
                readonly property int entry: root.firstShownIndex + index
                readonly property var item: entry < root.count ? root.model[entry] : null
                objectName: "eventLogRow"
                x: 0
                y: root.oldestEntryY - root.rowHeight * entry
                width: area.width
                height: root.rowHeight
                visible: item !== null

                Rectangle {
                    anchors.fill: parent
                    color: "#505050"
                    visible: root.highlightIndex === row.entry
                }
                Image {
                    id: icon
                    width: 18; height: 18
                    source: !row.item ? "" : row.item.level === 1 ? "qrc:/Notification_Icon.png"
                                                                 : row.item.error ? "qrc:/Error_Icon.png" : ""
                }
                Text {
                    objectName: "eventLogRowText"
                    anchors.left: icon.right
                    anchors.right: parent.right
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    color: !row.item ? "white" : row.item.old ? "grey" : row.item.error ? "red" : "white"
                    text: row.item ? root.rowText(row.item) : ""
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.highlightIndex = (root.highlightIndex === row.entry) ? -1 : row.entry
                    }
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: {
                var delta = wheel.angleDelta.y > 0 ? 100 : -100
                scroll.setFromPosition(scroll.handlePosition + scroll.handleLength / 2 - delta / 10)
            }
        }
    }

    BrindletScrollBar {
        id: scroll
        width: 40
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        onClickedAbove: {
            if (root.entryCount() > 0)
                value = Math.max(0, value - 20 / root.entryCount())
            root.oldestEntryY = root.oldestYForValue(0)
        }
        onClickedBelow: {
            if (root.entryCount() > 0)
                value = Math.min(1, value + 20 / root.entryCount())
            root.oldestEntryY = root.oldestYForValue(root.rowHeight)
        }
        onMoved: root.oldestEntryY = root.oldestYForValue(root.rowHeight)
    }
}
