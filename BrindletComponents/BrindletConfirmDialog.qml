import QtQuick 2.15
import QtQuick.Controls 2.15

// A modal question with OK and Cancel, centred on the window.
BrindletPopup {
    id: dialog
    signal ok()
    signal cancel()
    property string messageText: ""
    property Item focusParent: parent

    anchors.centerIn: Overlay.overlay
    width: Math.max(250, content.implicitWidth + 40)
    height: Math.max(160, content.implicitHeight + 40)
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }

    function done(accepted) {
        if (dialog.focusParent) dialog.focusParent.forceActiveFocus()
        if (accepted) dialog.ok(); else dialog.cancel()
        dialog.close()
    }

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
            BrindletOKCancel {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 30
                width: 150
                onOk: dialog.done(true)
                onCancel: dialog.done(false)
            }
        }
    }
}
