import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15

// A drop-down list of texts: a button showing the current text and a popup grid of items. The
// popup stays inside the window; a grid the window has no room for scrolls.
Item {
    id: combo
    width: 120; height: 30

    signal activated()
    signal activatedBySource()

    property var model: []
    property int currentIndex: -1
    property int currentIndexSource: -1
    property int hoveredIndex: -1
    property int popupDirection: BrindletEnums.Down
    property real itemHeight: height
    property real itemWidth: width
    property int columns: 1
    property string noSelectionText: ""
    property var popup: null
    // The item size and grid size of the last opening.
    property real shownItemHeight: itemHeight
    property real shownItemWidth: itemWidth
    property alias button: mainButton

    function integerModel(n) {
        var list = []
        for (var i = 1; i <= n; ++i)
            list.push(i)
        return list
    }

    onCurrentIndexSourceChanged: revertToCurrentIndexSource()
    function revertToCurrentIndexSource() {
        if (currentIndexSource !== currentIndex) {
            currentIndex = currentIndexSource
            activatedBySource()
        }
    }

    function windowWidth() { return typeof mainWindowWidth === "function" ? mainWindowWidth() : (Window.width || 0) }
    function windowHeight() { return typeof mainWindowHeight === "function" ? mainWindowHeight() : (Window.height || 0) }
    function toWindow(x, y) {
        if (typeof mapToMainWindow === "function")
            return mapToMainWindow(combo, x, y)
        return combo.mapToItem(null, x, y)
    }

    function closePopup() { if (popup) popup.close() }

    function openPopup() {
        if (!popup)
            popup = popupComponent.createObject(combo)
        var count = model ? model.length : 0
        var cols = Math.max(1, columns)
        // Every entry has a cell: a last row that is not full is a row all the same.
        var rows = Math.ceil(count / cols)
        var h = itemHeight, w = itemWidth
        var winH = windowHeight(), winW = windowWidth()
        if (rows * h > winH && rows > 0 && h > 0) {
            var factor = Math.max(0.5, winH / (rows * h))
            h *= factor; w *= factor
        }
        shownItemHeight = h; shownItemWidth = w
        // The grid is shown whole when the window has room for it; else the popup takes what the
        // window has and the grid scrolls inside it.
        var pw = cols * w, ph = rows * h
        if (winW > 0)
            pw = Math.min(pw, winW)
        if (winH > 0)
            ph = Math.min(ph, winH)
        var origin = toWindow(0, 0)
        var px, py
        if (popupDirection === BrindletEnums.Up) {
            px = origin.x + width - pw; py = origin.y + height - ph
        } else if (popupDirection === BrindletEnums.Centre) {
            px = origin.x + (width - pw) / 2; py = origin.y + (height - ph) / 2
        } else {
            px = origin.x; py = origin.y + height
        }
        px = Math.max(0, Math.min(px, winW - pw))
        py = Math.max(0, Math.min(py, winH - ph))
        popup.x = px - origin.x; popup.y = py - origin.y
        popup.width = pw; popup.height = ph
        popup.open()
        popup.showCurrent()
    }

    BrindletButton {
        id: mainButton
        anchors.fill: parent
        useRoundedRectangle: false
        elideText: true
        showPopupIndicator: combo.enabled
        text: (combo.model && combo.currentIndex >= 0 && combo.currentIndex < combo.model.length)
              ? String(combo.model[combo.currentIndex]) : combo.noSelectionText
        onClicked: combo.openPopup()
    }

    Component {
        id: popupComponent
        BrindletPopup {
            id: dropDown
            padding: 0
            // Kept inside the window should the button move while the list is open (the editor
            // it stands in laid out anew by the unit's answer).
            margins: 0
            background: Rectangle { color: "black" }
            // The border lies over the cells' edges, so that a grid as tall as the window fits.
            Rectangle {
                parent: dropDown.contentItem
                anchors.fill: parent
                z: 1
                color: "transparent"
                border.width: 1
                border.color: BrindletEnums.tintBright
            }
            onClosed: combo.hoveredIndex = -1
            // The row of the current entry is brought into view.
            function showCurrent() {
                var row = Math.floor(Math.max(0, combo.currentIndex) / Math.max(1, combo.columns))
                var top = row * combo.shownItemHeight
                var room = Math.max(0, list.contentHeight - list.height)
                if (top < list.contentY || top + combo.shownItemHeight > list.contentY + list.height)
                    list.contentY = Math.min(room, Math.max(0, top - (list.height - combo.shownItemHeight) / 2))
                else if (list.contentY > room)
                    list.contentY = room
            }
            contentItem: Flickable {
                id: list
                objectName: "comboBoxList"
                clip: true
                // From the cells, not from the grid, which lays itself out only before the next frame.
                contentWidth: Math.max(1, combo.columns) * combo.shownItemWidth
                contentHeight: Math.ceil((combo.model ? combo.model.length : 0) / Math.max(1, combo.columns))
                               * combo.shownItemHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    objectName: "comboBoxScrollBar"
                    policy: list.contentHeight > list.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
                ScrollBar.horizontal: ScrollBar {
                    policy: list.contentWidth > list.width + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
                Grid {
                    id: grid
                    columns: Math.max(1, combo.columns)
                    Repeater {
                        model: combo.model
                        Rectangle {
                            objectName: "comboBoxItem" + index
                            width: combo.shownItemWidth; height: combo.shownItemHeight
                            color: index === combo.hoveredIndex ? BrindletEnums.tintDark : "black"
                            Text {
                                anchors.fill: parent
                                text: modelData
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: Math.max(11, combo.shownItemHeight * 0.4)
                                color: index === combo.currentIndex ? BrindletEnums.tintBright : BrindletEnums.plainBright
                            }
                            MouseArea {
                                anchors.fill: parent
                                hoverEnabled: true
                                onEntered: combo.hoveredIndex = index
                                onClicked: {
                                    combo.currentIndex = index
                                    combo.activated()
                                    dropDown.close()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
