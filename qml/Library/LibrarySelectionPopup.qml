// The choice of library entries for an export or an import: every entry with a check box,
// its name and its type, "Select All" and "Deselect All", and OK while one is ticked.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

BrindletPopup {
    id: popup

    property string heading: ""
    property var entries: []
    readonly property bool anySelected: {
        for (var i = 0; i < entries.length; ++i)
            if (entries[i].selected)
                return true
        return false
    }
    signal selectAll()
    signal deselectAll()
    signal accepted()
    signal cancelled()

    width: 500; height: 500
    anchors.centerIn: Overlay.overlay
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 5 }

    Column {
        anchors.centerIn: parent
        spacing: 20
        Text {
            objectName: "librarySelectionHeading"
            anchors.horizontalCenter: parent.horizontalCenter
            text: popup.heading
            color: BrindletEnums.plainBright
            font.pixelSize: 16
        }
        BrindletListBox {
            id: list
            objectName: "librarySelectionList"
            // The rows show the choice themselves: the view's own highlight would mark the first
            // row as chosen when nothing is.
            Component.onCompleted: view.highlight = null
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300; height: 250
            model: popup.entries
            delegate: Item {
                width: list.itemWidth
                height: 30
                CheckBox {
                    id: tick
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30; height: 30
                    checked: modelData.selected
                    onClicked: modelData.selected = checked
                }
                Text {
                    anchors.left: tick.right
                    anchors.leftMargin: 4
                    anchors.right: type.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.name
                    elide: Text.ElideRight
                    color: BrindletEnums.plainBright
                    font.pixelSize: 14
                }
                Text {
                    id: type
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 90
                    text: modelData.libraryType
                    color: BrindletEnums.plainMid
                    font.pixelSize: 14
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.leftMargin: tick.width
                    onClicked: modelData.selected = !modelData.selected
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            BrindletButton {
                objectName: "librarySelectAll"
                width: 120; height: 35
                text: "Select All"
                onClicked: popup.selectAll()
            }
            BrindletButton {
                objectName: "libraryDeselectAll"
                width: 120; height: 35
                text: "Deselect All"
                onClicked: popup.deselectAll()
            }
        }
        BrindletOKCancel {
            objectName: "librarySelectionOKCancel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            spacing: 30
            okEnabled: popup.anySelected
            onOk: popup.accepted()
            onCancel: popup.cancelled()
        }
    }
}
