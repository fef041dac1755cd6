import QtQuick 2.15

// The factory button with its text below the image.
FactoryButton {
    id: button2
    property alias label: caption.text
    Text {
        id: caption
        anchors.top: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        color: "white"
        font.family: "Arial"
        font.pixelSize: 10
    }
}
