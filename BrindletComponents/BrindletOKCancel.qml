import QtQuick 2.15

// An OK and a Cancel button side by side.
Item {
    id: okCancel
    width: 130; height: 30
    signal ok()
    signal cancel()
    property bool okEnabled: true
    property string okText: "OK"
    property alias spacing: row.spacing
    property alias okButton: okButton
    property alias cancelButton: cancelButton

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        BrindletButton { id: okButton; objectName: "okButton"; width: 60; height: 30; text: okCancel.okText; enabled: okCancel.okEnabled; onClicked: okCancel.ok() }
        BrindletButton { id: cancelButton; objectName: "cancelButton"; width: 60; height: 30; text: "Cancel"; onClicked: okCancel.cancel() }
    }
}
