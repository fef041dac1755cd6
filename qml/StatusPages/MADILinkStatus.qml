// One MADI link's column of the MADI card page: its channel count, a lamp per status (green
// when a signal row is set, yellow when an error row is set) and the error rows' Ignore
// switches. Its rows line up with the labels of MADICardManagement.
import QtQuick 2.15
import BrindletComponents 1.0

Column {
    id: link
    objectName: "madiLinkStatus"
    spacing: 0

    property var madiLinkBackend: null
    property int rowHeight: 30
    property int gapHeight: 20

    // name of the driver property, colour when set, the Ignore driver (empty: none) and
    // whether that toggle is shown on this row.
    readonly property var signalRows: ["signalStatus", "clockStatus", "streamLockStatus", "streamOKStatus"]
    readonly property var errorRows: [
        {status: "symbolErrorStatus", ignore: "ignoreSymbolErrors"},
        {status: "parityErrorStatus", ignore: "ignoreParity"},
        {status: "parityInvertedStatus", ignore: ""},
        {status: "parityStuckHighStatus", ignore: ""},
        {status: "parityStuckLowStatus", ignore: ""},
        {status: "validInvertedStatus", ignore: "ignoreValid"},
        {status: "activeInvertedStatus", ignore: "ignoreActive"}
    ]

    function driver(name) { return link.madiLinkBackend && name !== "" ? link.madiLinkBackend[name] : null }

    Text {
        objectName: "madiLinkHeading"
        // Heading and count centred over the lamps.
        width: 60
        height: link.rowHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "Link " + (link.madiLinkBackend ? link.madiLinkBackend.linkNumber + 1 : "")
        color: "white"
        font.family: "Arial"
        font.pixelSize: 18
    }
    Text {
        objectName: "madiChannelCount"
        width: 60
        height: link.rowHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: link.driver("channelCount") ? String(link.driver("channelCount").value) : ""
        color: "white"
        font.family: "Arial"
        font.pixelSize: 18
    }
    Repeater {
        model: link.signalRows
        Item {
            width: 160
            height: link.rowHeight
            Rectangle {
                objectName: "madiLamp_" + modelData
                readonly property bool lit: !!link.driver(modelData) && link.driver(modelData).value === true
                // In line with the error rows' lamps, beside which their Ignore switches sit.
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 20; height: 20; radius: 10
                color: lit ? "#20c020" : "black"
                border.color: BrindletEnums.plainDim
            }
        }
    }
    Item { width: 160; height: link.gapHeight }
    Repeater {
        model: link.errorRows
        Item {
            width: 160
            height: link.rowHeight
            Rectangle {
                objectName: "madiLamp_" + modelData.status
                readonly property bool lit: !!link.driver(modelData.status) && link.driver(modelData.status).value === true
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 20; height: 20; radius: 10
                color: lit ? "#e0c000" : "black"
                border.color: BrindletEnums.plainDim
            }
            BrindletToggleButton {
                objectName: "madiIgnore_" + modelData.status
                visible: modelData.ignore !== ""
                x: 60
                anchors.verticalCenter: parent.verticalCenter
                width: 80
                height: link.rowHeight - 4
                text: "Ignore"
                driver: link.driver(modelData.ignore)
            }
        }
    }
}
