import QtQuick 2.15

// A dot-matrix style text display of a fixed number of characters.
Rectangle {
    id: display
    property string text: ""
    property int characters: 16
    property color dotColour: "#80ff80"
    readonly property string shownText: text.length > characters ? text.substring(0, characters) : text
    implicitWidth: characters * 9 + 8
    implicitHeight: 22
    color: "#102010"
    radius: 2
    Text {
        anchors.centerIn: parent
        text: display.shownText
        color: display.dotColour
        font.family: "Liberation Mono"
        font.pixelSize: 14
    }
}
