import QtQuick 2.15
import QtQuick.Controls 2.15

// A message popup: a title, a text, an icon word ("WARNING", "INFO", ...), a row of buttons
// and an optional close button. A blocking popup is modal and closes only through its buttons.
Popup {
    id: popup
    property string title: ""
    property string text: ""
    property string icon: ""
    property bool blocking: false
    property var buttons: ["OK"]
    property bool closeButton: true
    signal buttonClicked(int index, string label)

    modal: blocking
    closePolicy: blocking ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    anchors.centerIn: parent
    padding: 10

    background: Rectangle { color: "#202020"; border.color: "white"; border.width: 1; radius: 4 }

    contentItem: Column {
        spacing: 10
        Row {
            spacing: 8
            Rectangle {
                visible: popup.icon !== ""
                width: 24; height: 24; radius: 12
                color: popup.icon === "WARNING" ? "#e0a000" : "#4080c0"
                Text { anchors.centerIn: parent; text: "!"; color: "black"; font.pixelSize: 18; font.bold: true }
            }
            Text { text: popup.title; color: "white"; font.pixelSize: 18; font.family: "Arial" }
        }
        Text {
            text: popup.text; color: "white"; font.pixelSize: 14; font.family: "Arial"
            width: 300; wrapMode: Text.WordWrap
        }
        Row {
            spacing: 8
            Repeater {
                model: popup.buttons
                Button {
                    objectName: "popupButton_" + modelData
                    text: modelData
                    onClicked: { popup.buttonClicked(index, modelData); popup.close() }
                }
            }
            Button {
                visible: popup.closeButton
                text: "Close"
                onClicked: popup.close()
            }
        }
    }
}
