import QtQuick 2.15
import QtQuick.Controls 2.15

// The copy-and-paste menu of a text input.
Popup {
    id: menu
    property Item input: null
    width: 80
    padding: 0
    background: Rectangle { color: "black" }

    function copyFromInput() {
        close()
        if (!input) return
        if (!input.activeFocus) {
            input.forceActiveFocus()
            input.selectAll()
        }
        input.copy()
    }
    function pasteIntoInput() {
        close()
        if (!input) return
        if (!input.activeFocus) {
            input.forceActiveFocus()
            input.selectAll()
        }
        input.paste()
    }

    contentItem: Column {
        Repeater {
            model: ["Copy", "Paste"]
            Rectangle {
                width: 80; height: 25
                color: entryMouse.containsMouse ? "#283c3c" : "black"
                Text {
                    anchors.fill: parent
                    text: modelData
                    color: "white"
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                MouseArea {
                    id: entryMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: index === 0 ? menu.copyFromInput() : menu.pasteIntoInput()
                }
            }
        }
    }
}
