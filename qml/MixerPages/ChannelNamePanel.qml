// The name panel of a selected input or zone: the name and colour editor under its
// "Name:" and "Colour:" labels, laid out alike on both tabs.
import QtQuick 2.15
import "qrc:/qml"

Item {
    id: panel
    property var driver: null
    // The editor's own name, which differs by tab.
    property string editorName: "nameColourEdit"
    readonly property alias editor: editor

    component Label: Text {
        x: 20
        width: 120
        color: "white"
        font.pixelSize: 18
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
    }
    Label { objectName: "nameLabel"; y: 30; height: 30; text: "Name:" }
    Label { objectName: "colourLabel"; y: 64; height: 40; text: "Colour:" }
    NameColourEdit {
        id: editor
        objectName: panel.editorName
        x: 160; y: 30
        driver: panel.driver
    }
}
