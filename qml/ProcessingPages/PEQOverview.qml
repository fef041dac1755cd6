// The PEQ thumbnail of a channel strip's PEQ box: the combined response of the eight bands,
// filled, without scale or handles.
import QtQuick 2.15
import TWQml 2.0

PEQBrindlet {
    id: overview
    objectName: "peqOverview"
    // The eighth band's colour (the input and zone strips differ in it).
    property color lastBandColour: "red"
    overviewMode: true
    bandList: [
        PEQQmlBand { bandColour: "white" },
        PEQQmlBand { bandColour: "blue" },
        PEQQmlBand { bandColour: "yellow" },
        PEQQmlBand { bandColour: "red" },
        PEQQmlBand { bandColour: "grey" },
        PEQQmlBand { bandColour: "pink" },
        PEQQmlBand { bandColour: "cyan" },
        PEQQmlBand { bandColour: overview.lastBandColour }
    ]
}
