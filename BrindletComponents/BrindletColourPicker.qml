import QtQuick 2.15
import QtQuick.Window 2.15

// A button showing the current colour and a popup column of swatches.
Item {
    id: picker
    width: 60; height: 30

    signal activated(int index)

    property var model: []
    property int currentIndex: -1
    property int hoveredIndex: -1
    property real itemHeight: 30
    property int popupDirection: BrindletEnums.Down
    property bool internallyManageIndex: false
    property real shownItemHeight: itemHeight
    property alias button: mainButton
    property alias popup: swatches

    function windowHeight() { return typeof mainWindowHeight === "function" ? mainWindowHeight() : (Window.height || 0) }
    function windowY() {
        return typeof mapToMainWindow === "function" ? mapToMainWindow(picker, 0, 0).y : picker.mapToItem(null, 0, 0).y
    }

    function openPopup() {
        var count = model ? model.length : 0
        var h = itemHeight
        var winH = windowHeight()
        if (count * h > winH && count > 0 && h > 0)
            h *= Math.max(0.5, winH / (count * h))
        shownItemHeight = h
        var ph = count * h
        var top = windowY()
        var y
        if (popupDirection === BrindletEnums.Up)
            y = top + height - ph
        else if (popupDirection === BrindletEnums.Centre)
            y = top + (height - ph) / 2
        else
            y = top + height
        y = Math.max(0, Math.min(y, winH - ph))
        swatches.x = 0
        swatches.y = y - top
        swatches.width = width
        swatches.height = ph
        swatches.open()
    }

    BrindletButton {
        id: mainButton
        anchors.fill: parent
        showPopupIndicator: true
        borderRectWidth: 2
        readonly property color current: (picker.model && picker.currentIndex >= 0 && picker.currentIndex < picker.model.length)
                                         ? picker.model[picker.currentIndex] : "white"
        normalRectColour: current
        hoveredRectColour: current
        pressedRectColour: current
        normalBorderRectColour: BrindletEnums.tintMid
        hoveredBorderRectColour: BrindletEnums.tintBright
        onClicked: picker.openPopup()
    }

    BrindletPopup {
        id: swatches
        padding: 0
        background: null
        onClosed: picker.hoveredIndex = -1
        contentItem: Column {
            Repeater {
                model: picker.model
                Rectangle {
                    objectName: "swatch" + index
                    width: picker.width; height: picker.shownItemHeight
                    color: modelData
                    border.width: 3
                    border.color: index === picker.currentIndex ? "#FF9E80" : index === picker.hoveredIndex ? "#555555" : "#222222"
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: picker.hoveredIndex = index
                        onClicked: {
                            if (picker.internallyManageIndex)
                                picker.currentIndex = index
                            picker.activated(index)
                            swatches.close()
                        }
                    }
                }
            }
        }
    }
}
