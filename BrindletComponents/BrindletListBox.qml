import QtQuick 2.15

// A list view in a bordered box with a scroll bar when the content is taller than the view.
Rectangle {
    id: box
    width: 200; height: 200
    color: "black"
    border.color: BrindletEnums.tintMid
    radius: 3

    property alias delegate: view.delegate
    property alias model: view.model
    property alias currentIndex: view.currentIndex
    property alias view: view
    property alias scrollBar: scrollBar
    property real itemWidth: view.width

    readonly property real scrollRange: view.contentHeight - view.height

    ListView {
        id: view
        anchors.fill: parent
        anchors.margins: 4
        anchors.rightMargin: scrollBar.visible ? scrollBar.width + 4 : 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: 3000
        maximumFlickVelocity: 2500
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        highlight: Rectangle { color: BrindletEnums.tintMid; radius: 1 }
    }

    function scrollBy(dy) {
        if (box.scrollRange <= 0) return
        var y = view.contentY - view.originY + dy
        view.contentY = Math.max(0, Math.min(box.scrollRange, y)) + view.originY
    }

    BrindletScrollBar {
        id: scrollBar
        width: 24
        anchors.right: parent.right
        anchors.top: parent.top; anchors.bottom: parent.bottom
        anchors.topMargin: 2; anchors.bottomMargin: 2
        visible: view.contentHeight > view.height
        valueSource: box.scrollRange > 0 ? Math.max(0, Math.min(1, (view.contentY - view.originY) / box.scrollRange)) : 0
        onMoved: view.contentY = value * box.scrollRange + view.originY
        onClickedAbove: box.scrollBy(-0.66 * view.height)
        onClickedBelow: box.scrollBy(0.66 * view.height)
    }
}
