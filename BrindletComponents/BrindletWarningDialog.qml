import QtQuick 2.15

// A modal message with a single OK button, centred on its parent.
BrindletPopup {
    id: dialog
    property string messageText: ""
    property Item focusParent: parent
    anchors.centerIn: parent
    width: Math.max(250, content.implicitWidth + 40)
    height: Math.max(160, content.implicitHeight + 40)
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }

    contentItem: Item {
        Column {
            id: content
            anchors.centerIn: parent
            spacing: 20
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: dialog.messageText
                color: "white"
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
            }
            BrindletButton {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 60; height: 30
                text: "OK"
                onClicked: {
                    if (dialog.focusParent) dialog.focusParent.forceActiveFocus()
                    dialog.close()
                }
            }
        }
    }
}
