// One EQ slot's page: the switch between the graphic and the parametric EQ, and then either
// the graphic EQ's response graph (with the analyser's bands on its own) over its band faders,
// or the slot's parametric EQ page.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: form
    objectName: "geqForm"

    // The slot's backend (a zone's or a crossover way's EQ form backend).
    property var formBackend: null
    // The analyser backend whose combined bands the graph shows.
    property var rtaBackend: (typeof systemManager !== "undefined" && systemManager) ? systemManager.rtaBackend : null
    readonly property bool isGEQ: formBackend ? formBackend.unitTypeIsGEQ : true
    readonly property var geqBackend: formBackend ? formBackend.geqBackend : null
    readonly property alias graph: graph
    readonly property alias faders: faders
    readonly property alias typeBar: typeBar

    Row {
        id: header
        x: 0; y: 0
        spacing: 20
        height: 30
        BrindletRadioBar {
            id: typeBar
            objectName: "geqTypeBar"
            width: 160; height: 30
            model: ["GEQ", "PEQ"]
            currentIndex: form.isGEQ ? 0 : 1
            currentIndexSource: form.isGEQ ? 0 : 1
            onActivated: if (form.formBackend) form.formBackend.unitTypeIsGEQ = currentIndex === 0
        }
        Text {
            objectName: "geqRTALabel"
            visible: form.isGEQ
            height: 30
            text: "Monitor RTA"
            color: BrindletEnums.plainBright
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
        }
    }

    Item {
        id: geqPage
        objectName: "geqPage"
        visible: form.isGEQ
        anchors.fill: parent
        anchors.topMargin: header.height + 8

        GEQGraph {
            id: graph
            x: 0; y: 0
            width: 700
            height: 150
            driver: form.formBackend ? form.formBackend.geqGraphDriver : null
            rtaBands: form.rtaBackend ? form.rtaBackend.rtaMetersCombined : null
            peakBandDriver: form.rtaBackend ? form.rtaBackend.peakBandDriver : null
        }
        GEQ {
            id: faders
            x: 0
            y: graph.height + 8
            readonly property real room: geqPage.height - y
            width: Math.min(geqPage.width, room * panelWidth / panelHeight)
            height: width * panelHeight / panelWidth
            faderDrivers: form.geqBackend ? form.geqBackend.faderDrivers : []
        }
    }

    Item {
        id: peqPage
        objectName: "peqPage"
        visible: !form.isGEQ
        anchors.fill: parent
        anchors.topMargin: header.height + 8
        PEQForm {
            objectName: "slotPEQForm"
            anchors.horizontalCenter: parent.horizontalCenter
            driver: form.formBackend ? form.formBackend.peqBackend : null
        }
    }
}
