import QtQuick 2.15
import BrindletComponents 1.0

// Name and colour of a channel in a popup: the choice is kept until OK writes it to the driver.
BrindletPopup {
    id: popup
    property var driver: null
    property string title: ""
    property int chosenColourIndex: 0
    readonly property alias nameInput: nameInput

    padding: 10
    contentWidth: 240
    contentHeight: 240

    onAboutToShow: {
        nameInput.text = driver && driver.name !== undefined ? driver.name : ""
        chosenColourIndex = driver && driver.colourIndex !== undefined ? driver.colourIndex : 0
    }

    function colourFor(index) {
        if (typeof systemManager !== "undefined" && systemManager && typeof systemManager.colourForIndex === "function")
            return systemManager.colourForIndex(index)
        return ["#ff0000", "#00ff00", "#0000ff", "#ffff00", "#ff00ff", "#00ffff", "#ff8000", "#ffffff"][index]
    }

    function accept() {
        if (driver) {
            // A blank name keeps the one the channel has.
            if (nameInput.text.trim() !== "")
                driver.name = nameInput.text
            driver.colourIndex = chosenColourIndex
        }
        close()
    }

    contentItem: Item {
        Text {
            id: titleText
            text: popup.title
            color: "white"
            font.family: "Arial"
            font.pixelSize: 18
        }
        Rectangle {
            id: nameBox
            y: titleText.height + 10
            width: 120
            height: 30
            color: "transparent"
            border.color: "white"
            border.width: 1
            TextInput {
                id: nameInput
                anchors.fill: parent
                anchors.margins: 5
                verticalAlignment: TextInput.AlignVCenter
                color: "white"
                font.family: "Arial"
                font.pixelSize: 18
                maximumLength: 8
                clip: true
            }
        }
        Grid {
            y: nameBox.y + nameBox.height + 10
            columns: 4
            spacing: 2
            Repeater {
                model: 8
                Rectangle {
                    readonly property bool chosen: popup.chosenColourIndex === index
                    width: 40; height: 40
                    color: popup.colourFor(index)
                    border.color: [0, 1, 4, 5].indexOf(index) >= 0 ? "white" : "black"
                    border.width: chosen ? 4 : 1
                    MouseArea { anchors.fill: parent; onClicked: popup.chosenColourIndex = index }
                }
            }
        }
        BrindletOKCancel {
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            onOk: popup.accept()
            onCancel: popup.close()
        }
    }
}
