import QtQuick 2.15
import BrindletComponents 1.0

// A value edit of a dynamics page with its caption above it.
Column {
    id: labelled
    property alias text: caption.text
    property alias driver: edit.driver
    property alias valueType: edit.valueType
    property alias edit: edit
    property real editWidth: 80
    property real editHeight: 40
    spacing: 3

    Text {
        id: caption
        anchors.horizontalCenter: parent.horizontalCenter
        color: "white"
        font.pixelSize: 13
    }
    BrindletValueEdit {
        id: edit
        objectName: labelled.objectName + "Edit"
        width: labelled.editWidth
        height: labelled.editHeight
    }
}
