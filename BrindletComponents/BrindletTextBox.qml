import QtQuick 2.15
import Brindlet 1.0

// A multi-line text box whose text scrolls inside a clipped frame.
Rectangle {
    id: box
    width: 200; height: 100
    color: "transparent"
    property alias text: textEdit.text
    property alias wrapMode: textEdit.wrapMode
    property alias textEdit: textEdit
    readonly property real textOffset: mover.y
    property color borderColor: "white"
    property int borderWidth: 1
    property int boxMargin: 2
    property int fontPixelSize: 12
    property color boxTextColor: "white"
    border.color: borderColor
    border.width: borderWidth

    onVisibleChanged: if (visible) mover.y = 0

    function scrollTo(y) {
        var lowest = Math.min(0, -(textEdit.height - 2 * textEdit.cursorRectangle.height))
        mover.y = Math.max(lowest, Math.min(0, y))
    }

    Item {
        id: area
        anchors.fill: parent
        anchors.margins: box.boxMargin + box.borderWidth
        clip: true
        DoubleClickThief {
            id: mover
            width: area.width; height: textEdit.height
            stealDoubleClick: false
            stealRightClick: true
            onRightMouseClicked: copyPaste.open()
            TextEdit {
                id: textEdit
                width: area.width
                wrapMode: TextEdit.WrapAnywhere
                font.pixelSize: box.fontPixelSize
                color: box.boxTextColor
                selectByMouse: true
                selectionColor: BrindletEnums.selectedTextBackground
                selectedTextColor: BrindletEnums.selectedTextColour
                onCursorRectangleChanged: {
                    var top = cursorRectangle.y + mover.y
                    if (top < 0)
                        mover.y = -cursorRectangle.y
                    else if (top + cursorRectangle.height > area.height)
                        mover.y = area.height - cursorRectangle.y - cursorRectangle.height
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: box.scrollTo(mover.y + wheel.angleDelta.y / 4)
        }
        TapHandler { onTapped: textEdit.forceActiveFocus() }
    }
    BrindletCopyPastePopup { id: copyPaste; input: textEdit }
}
