import QtQuick 2.15
import BrindletComponents 1.0
import TWQml 2.0

// The key source and key filter of a compressor or gate: the source picker, the filter's
// corner (or band-pass) frequencies and its IN switch, the filter drawn in the PEQ graph, and
// the three buttons that choose high-pass, band-pass and low-pass shapes.
Column {
    id: sideChain
    objectName: "sideChain"
    spacing: 12

    // A compressor or gate backend (its side-chain members), and the page's picker popup.
    property var backend: null
    property var gridPopup: null

    readonly property var filter: backend ? backend.sideChainPEQBackend : null
    // What the PEQ graph draws: the key filter as two PEQ bands (a PEQ driver interface).
    property var graphDriver: filter
    readonly property bool bandPass: !!filter && !!filter.bandPassEnableDriver && !!filter.bandPassEnableDriver.value
    readonly property int highPassType: filter && filter.highPassBandTypeDriver ? filter.highPassBandTypeDriver.value : 0
    readonly property int lowPassType: filter && filter.lowPassBandTypeDriver ? filter.lowPassBandTypeDriver.value : 0
    // Filter types of the key filter's bands.
    readonly property int hpassButt12: 10
    readonly property int lowContour: 17
    readonly property int lpassButt12: 4
    readonly property int highContour: 18

    component FilterButton: Image {
        signal clicked()
        width: 70
        height: 36
        opacity: sideChain.filter ? 1 : 0.4
        MouseArea { anchors.fill: parent; enabled: !!sideChain.filter; onClicked: parent.clicked() }
    }

    function clickHighPass() {
        if (!filter)
            return
        if (bandPass)
            filter.bandPassEnableDriver.value = false
        else if (filter.highPassBandTypeDriver)
            filter.highPassBandTypeDriver.value = highPassType === hpassButt12 ? lowContour : hpassButt12
    }
    function clickBandPass() {
        if (filter && filter.bandPassEnableDriver)
            filter.bandPassEnableDriver.value = !bandPass
    }
    function clickLowPass() {
        if (!filter)
            return
        if (bandPass)
            filter.bandPassEnableDriver.value = false
        else if (filter.lowPassBandTypeDriver)
            filter.lowPassBandTypeDriver.value = lowPassType === lpassButt12 ? highContour : lpassButt12
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Side Chain Source"
        color: "white"
        font.pixelSize: 16
    }
    BrindletButton {
        objectName: "sideChainSourceButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 180
        height: 35
        showPopupIndicator: true
        elideText: true
        text: sideChain.backend ? sideChain.backend.sideChainSourceString : ""
        enabled: !!sideChain.backend
        onClicked: if (sideChain.gridPopup && sideChain.backend)
                       sideChain.gridPopup.openSelection(sideChain.backend.createSideChainSelectGrid())
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        height: 58
        Item {
            width: 100
            height: parent.height
            BrindletValueEdit {
                objectName: "sideChainHighPassFrequency"
                anchors.bottom: parent.bottom
                width: 100; height: 40
                visible: !sideChain.bandPass
                valueType: BrindletEnums.Frequency
                driver: sideChain.filter ? sideChain.filter.hpfFreqDriver : null
            }
            BrindletValueEdit {
                objectName: "sideChainBandPassFrequency"
                anchors.bottom: parent.bottom
                width: 100; height: 40
                visible: sideChain.bandPass
                valueType: BrindletEnums.Frequency
                driver: sideChain.filter ? sideChain.filter.bandPassFreqDriver : null
            }
        }
        Column {
            anchors.bottom: parent.bottom
            spacing: 2
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Filter"
                color: "white"
                font.pixelSize: 12
            }
            BrindletToggleButton {
                objectName: "sideChainFilterIn"
                width: 60; height: 30
                text: "IN"
                invertDriver: true
                driver: sideChain.filter ? sideChain.filter.bypassDriver : null
            }
        }
        Item {
            width: 100
            height: parent.height
            BrindletValueEdit {
                objectName: "sideChainLowPassFrequency"
                anchors.bottom: parent.bottom
                width: 100; height: 40
                visible: !sideChain.bandPass
                valueType: BrindletEnums.Frequency
                driver: sideChain.filter ? sideChain.filter.lpfFreqDriver : null
            }
        }
    }

    // The filter drawn by the PEQ graph: the band-pass band alone (yellow, moved sideways), or
    // the high-pass (green) and low-pass (red) bands with their sum.
    Rectangle {
        objectName: "sideChainGraphArea"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 276
        height: 190
        color: "black"
        border.color: BrindletEnums.tintDark
        PEQBrindlet {
            objectName: "sideChainBandPassGraph"
            anchors.fill: parent
            // As in Graph.qml: the software scene graph does not draw a layer again when the
            // graph's shapes change.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            visible: sideChain.bandPass
            driver: sideChain.graphDriver
            drawCombinedCurve: false
            pinchWidthEnabled: false
            gainRangeMin: -20
            gainRangeMax: 2
            bandList: [
                BandPassQmlBand { bandColour: "yellow"; frequencyRangeMin: 50; frequencyRangeMax: 12000 }
            ]
        }
        PEQBrindlet {
            objectName: "sideChainCornersGraph"
            anchors.fill: parent
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            visible: !sideChain.bandPass
            driver: sideChain.graphDriver
            pinchWidthEnabled: false
            gainRangeMin: -20
            gainRangeMax: 2
            bandList: [
                PEQQmlBand { bandColour: "#00ff00" },
                PEQQmlBand { bandColour: "red" }
            ]
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 30
        FilterButton {
            objectName: "sideChainHighPassButton"
            source: sideChain.bandPass ? "qrc:/Btn_HPF_1.png"
                    : sideChain.highPassType === sideChain.hpassButt12 ? "qrc:/Btn_HPF_3.png" : "qrc:/Btn_HPF_2.png"
            onClicked: sideChain.clickHighPass()
        }
        FilterButton {
            objectName: "sideChainBandPassButton"
            source: sideChain.bandPass ? "qrc:/Btn_MF_2.png" : "qrc:/Btn_MF_1.png"
            onClicked: sideChain.clickBandPass()
        }
        FilterButton {
            objectName: "sideChainLowPassButton"
            source: sideChain.bandPass ? "qrc:/Btn_LPF_1.png"
                    : sideChain.lowPassType === sideChain.lpassButt12 ? "qrc:/Btn_LPF_3.png" : "qrc:/Btn_LPF_2.png"
            onClicked: sideChain.clickLowPass()
        }
    }
}
