import QtQuick 2.15

// A crosspoint cell: a send-on button on a bool driver with the input's short and long names.
Item {
    id: cell
    property var driver: null
    property string shortName: ""
    property string longName: ""
    implicitWidth: 60
    implicitHeight: 48
    Button {
        id: send
        width: parent.width
        height: parent.height - longText.height
        driver: cell.driver
        text: cell.shortName
    }
    Text {
        id: longText
        anchors.bottom: parent.bottom
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: cell.longName
        color: "white"
        font.family: "Arial"
        font.pixelSize: 10
    }
}
