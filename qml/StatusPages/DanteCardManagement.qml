// A Dante or Waves card's page, placed by the I/O port page: the card, its version, and its
// internal network bridge.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: dantePage
    objectName: "danteCardPage"
    width: 700
    height: 300

    // The port-B backend.
    property var backend: null

    Column {
        anchors.centerIn: parent
        spacing: 24
        Text {
            objectName: "danteCardText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: (dantePage.backend ? dantePage.backend.optionCardText : "") + " Option Card"
            color: "white"
            font.family: "Arial"
            font.pixelSize: 30
        }
        Text {
            objectName: "danteCardVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            // Until the card has told its version (a Waves card never does) the line leaves no gap.
            visible: text !== ""
            text: dantePage.backend ? dantePage.backend.optionCardVersion : ""
            color: BrindletEnums.plainDim
            font.family: "Arial"
            font.pixelSize: 20
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Internal Network Bridge"
                color: "white"
                font.family: "Arial"
                font.pixelSize: 20
            }
            BrindletRadioBar {
                objectName: "danteBridgeChoice"
                width: 200
                height: 40
                model: ["On", "Off"]
                currentIndexSource: dantePage.backend && dantePage.backend.bridgingActive ? 0 : 1
                onActivated: {
                    if (dantePage.backend)
                        dantePage.backend.bridgingActive = (currentIndex === 0)
                }
            }
        }
    }
}
