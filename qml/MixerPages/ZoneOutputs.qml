// The outputs tab of the selected zone: per output (the main output and one per crossover
// way) its limiter, the sockets it feeds with a button that opens the output picker, and the
// socket's polarity when it feeds exactly one. A stereo pair shows the left and right zone's
// sockets side by side. Hovering a row (or the open limiter) monitors that point.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: page
    objectName: "zoneOutputs"

    // The selected zone, and the form's picker popup.
    property var zoneChannelBackend: null
    property var gridSelection: null
    // The limiter dialog's "Library" (the form opens the library popup).
    signal libraryRequested(int zone, var entryType)
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null

    readonly property bool stereoLeft: !!zoneChannelBackend && !!zoneChannelBackend.isStereoLHS
    readonly property var rightBackend: {
        if (!stereoLeft)
            return null
        if (zoneChannelBackend.stereoRHSBackend !== undefined)
            return zoneChannelBackend.stereoRHSBackend
        return manager ? manager.zoneChannelBackend(zoneChannelBackend.channelNumber + 1) : null
    }
    readonly property bool hasXOver: !!zoneChannelBackend && zoneChannelBackend.numberOfXOvers > 0

    // Copies of the zone's lists, rebuilt on the refresh triggers.
    property var outputNames: []
    property var leftTargets: []
    property var leftPolarity: []
    property var rightTargets: []
    property var rightPolarity: []

    // Monitoring: -1 hidden, 0 nothing hovered (the fader), r + 1 row r.
    readonly property int monitorFader: 13
    readonly property int monitorLimiter: 14
    property int hoveredRow: -1
    property int limiterDialogRow: -1
    readonly property int monitorStatus: !visible ? -1
                                        : limiterDialogRow >= 0 ? limiterDialogRow + 1
                                        : hoveredRow >= 0 ? hoveredRow + 1 : 0

    implicitWidth: 700
    implicitHeight: 380

    function refresh() {
        if (!visible || !zoneChannelBackend) {
            outputNames = []; leftTargets = []; leftPolarity = []; rightTargets = []; rightPolarity = []
            return
        }
        outputNames = zoneChannelBackend.zoneOutputs()
        leftTargets = zoneChannelBackend.zoneOutputTargets()
        leftPolarity = zoneChannelBackend.zoneOutputPolarityDrivers()
        if (rightBackend) {
            rightTargets = rightBackend.zoneOutputTargets()
            rightPolarity = rightBackend.zoneOutputPolarityDrivers()
        } else {
            rightTargets = []; rightPolarity = []
        }
    }
    function openPicker(backend, output) {
        if (!backend || !gridSelection)
            return
        var picker = backend.createZoneOutputRoutingGridSelection(output)
        if (picker)
            gridSelection.openSelection(picker)
    }
    function limiterOf(row) {
        if (!zoneChannelBackend)
            return null
        var names = ["limiterBackend", "xover0LimiterBackend", "xover1LimiterBackend", "xover2LimiterBackend",
                     "xover3LimiterBackend"]
        var backend = zoneChannelBackend[names[row]]
        return backend === undefined ? null : backend
    }
    function openLimiter(row) {
        var limiter = limiterOf(row)
        if (!limiter)
            return
        // The dialog is titled after the output; the main output's level is the zone's.
        var title = row < outputNames.length ? outputNames[row] : ""
        limiterDialogRow = row
        limiterPopup.openLimiterDialog(limiter, title, row === 0 ? "Main Level" : "Level")
    }
    function lineColourOf(row) {
        if (row === 0)
            return "#DDDDDD"
        var graph = manager ? manager.xoverGraphBackend : null
        if (graph && typeof graph.lineColour === "function")
            return graph.lineColour(row - 1)
        return BrindletEnums.tintBright
    }

    onVisibleChanged: {
        if (!visible)
            hoveredRow = -1
        refresh()
    }
    onZoneChannelBackendChanged: refresh()
    onRightBackendChanged: refresh()
    Component.onCompleted: refresh()

    onMonitorStatusChanged: {
        if (!manager || !zoneChannelBackend || monitorStatus < 0)
            return
        var zone = zoneChannelBackend.channelNumber
        if (monitorStatus === 0)
            manager.monitorZonePoint(zone, monitorFader)
        else if (monitorStatus === 1)
            manager.monitorZonePoint(zone, monitorLimiter)
        else
            manager.monitorXOverPoint(zone, monitorStatus - 2, monitorLimiter)
    }

    Connections {
        target: page.zoneChannelBackend
        ignoreUnknownSignals: true
        function onOutputChangedSignal() { page.refresh() }
        function onIsStereoLHSChanged() { if (page.visible) page.refresh() }
        function onXOversChanged() { if (page.visible) page.refresh() }
        function onActiveChanged() { if (page.visible) page.refresh() }
    }
    Connections {
        target: page.rightBackend
        ignoreUnknownSignals: true
        function onOutputChangedSignal() { page.refresh() }
    }

    Column {
        id: table
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 0

        // Column heads.
        Row {
            height: 30
            spacing: 20
            Text {
                width: outputsNameWidth.width + 60 + 10
                height: 30
                text: "Limiter"
                color: BrindletEnums.plainBright
                font.pixelSize: 16
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
            }
            Repeater {
                model: page.stereoLeft ? ["Left", "Right"] : [""]
                Text {
                    objectName: "zoneOutputsColumnHead" + index
                    width: 220 + 10 + 45
                    height: 30
                    text: modelData
                    color: BrindletEnums.plainBright
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        Repeater {
            id: rows
            model: page.outputNames.length
            // A row that goes while hovered is no longer hovered.
            onItemRemoved: if (page.hoveredRow === index) page.hoveredRow = -1
            Item {
                id: outputRow
                objectName: "zoneOutputRow" + index
                width: rowContent.width
                height: 60
                readonly property int row: index
                readonly property var limiter: page.limiterOf(index)

                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                    onContainsMouseChanged: {
                        if (containsMouse)
                            page.hoveredRow = outputRow.row
                        else if (page.hoveredRow === outputRow.row)
                            page.hoveredRow = -1
                    }
                }

                Row {
                    id: rowContent
                    height: parent.height
                    spacing: 20

                    Row {
                        height: parent.height
                        spacing: 10
                        Text {
                            width: outputsNameWidth.width
                            height: parent.height
                            text: page.hasXOver ? page.outputNames[outputRow.row] + ":" : ""
                            color: BrindletEnums.plainBright
                            font.pixelSize: 16
                            horizontalAlignment: Text.AlignRight
                            verticalAlignment: Text.AlignVCenter
                        }
                        // The limiter box: threshold, output and gain-reduction meters.
                        Rectangle {
                            objectName: "zoneOutputLimiter" + outputRow.row
                            anchors.verticalCenter: parent.verticalCenter
                            width: 60
                            height: 48
                            radius: 3
                            color: BrindletEnums.background
                            border.color: page.lineColourOf(outputRow.row)
                            border.width: 1
                            readonly property var limiter: outputRow.limiter
                            readonly property bool bypassed: !!limiter && !!limiter.bypassDriver
                                                             && !!limiter.bypassDriver.value
                            BrindletValueText {
                                id: thresholdText
                                objectName: "zoneOutputLimiterThreshold" + outputRow.row
                                anchors.left: parent.left
                                anchors.right: grMeters.left
                                anchors.verticalCenter: parent.verticalCenter
                                visible: !!parent.limiter
                                valueType: BrindletEnums.Gain
                                gainUnitString: "\ndB"
                                driver: parent.limiter ? parent.limiter.thresholdDriver : null
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: !parent.limiter
                                text: "\u2013"
                                color: BrindletEnums.plainDim
                                font.pixelSize: 11
                            }
                            Row {
                                id: grMeters
                                anchors.right: parent.right
                                anchors.rightMargin: 3
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 1
                                visible: !!parent.limiter
                                // Drawn down from the top: no reduction shows no bar.
                                GainReductionMiniMeter {
                                    objectName: "zoneOutputLimiterGR" + outputRow.row
                                    width: 4
                                    height: 40
                                    bypassed: grMeters.parent.bypassed
                                    driver: outputRow.limiter ? outputRow.limiter.meterGRDriver : null
                                }
                                GainReductionMiniMeter {
                                    objectName: "zoneOutputLimiterGRRight" + outputRow.row
                                    width: 4
                                    height: 40
                                    visible: page.stereoLeft
                                    bypassed: grMeters.parent.bypassed
                                    driver: outputRow.limiter ? outputRow.limiter.meterGRRHSDriver : null
                                }
                            }
                            // Bypassed: the signal passes by the limiter, on either side of the
                            // threshold's text (never through it).
                            Repeater {
                                model: 2
                                Rectangle {
                                    objectName: "zoneOutputLimiterBypassLine" + index
                                    readonly property var box: parent
                                    readonly property real textLeft: thresholdText.x + (thresholdText.width - thresholdText.contentWidth) / 2 - 3
                                    readonly property real textRight: thresholdText.x + (thresholdText.width + thresholdText.contentWidth) / 2 + 3
                                    visible: box.bypassed
                                    anchors.verticalCenter: box.verticalCenter
                                    x: index === 0 ? 0 : (thresholdText.visible ? textRight : 0)
                                    width: thresholdText.visible ? Math.max(0, index === 0 ? textLeft : box.width - textRight)
                                                                 : (index === 0 ? box.width : 0)
                                    height: 2
                                    color: page.lineColourOf(outputRow.row)
                                }
                            }
                            // A click opens the limiter dialog, which monitors this row while open.
                            MouseArea {
                                objectName: "zoneOutputLimiterOpen" + outputRow.row
                                anchors.fill: parent
                                enabled: !!parent.limiter
                                onClicked: page.openLimiter(outputRow.row)
                            }
                            // The monitored row.
                            Rectangle {
                                anchors.fill: parent
                                visible: page.monitorStatus === outputRow.row + 1
                                color: "#33ffffff"
                                radius: parent.radius
                                border.width: 2
                                border.color: outputRow.row === 0 && page.zoneChannelBackend
                                              ? page.zoneChannelBackend.colour : page.lineColourOf(outputRow.row)
                            }
                        }
                    }

                    Repeater {
                        model: page.stereoLeft ? 2 : 1
                        Row {
                            height: outputRow.height
                            spacing: 10
                            readonly property bool isRight: index === 1
                            readonly property var targets: isRight ? page.rightTargets : page.leftTargets
                            readonly property var polarity: isRight ? page.rightPolarity : page.leftPolarity
                            readonly property var polarityDriver: polarity.length > outputRow.row
                                                                  ? polarity[outputRow.row] : null
                            BrindletButton {
                                objectName: "zoneOutputTargetButton" + outputRow.row + (parent.isRight ? "Right" : "")
                                anchors.verticalCenter: parent.verticalCenter
                                width: 220
                                height: 35
                                showPopupIndicator: true
                                elideText: true
                                text: parent.targets.length > outputRow.row ? parent.targets[outputRow.row] : ""
                                onClicked: page.openPicker(parent.isRight ? page.rightBackend : page.zoneChannelBackend,
                                                           outputRow.row)
                            }
                            Item {
                                width: 45
                                height: parent.height
                                BrindletToggleButton {
                                    objectName: "zoneOutputPolarity" + outputRow.row + (parent.parent.isRight ? "Right" : "")
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 45
                                    height: 28
                                    visible: !!parent.parent.polarityDriver
                                    text: "Polarity"
                                    pixelSizeScale: 0.3
                                    mainColour: "yellow"
                                    driver: parent.parent.polarityDriver
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    LimiterPopup {
        id: limiterPopup
        parent: Overlay.overlay
        gridPopup: page.gridSelection
        onClosed: page.limiterDialogRow = -1
        onLibraryRequested: page.libraryRequested(zone, entryType)
    }

    // The widest output name, so that the names line up right-aligned.
    Text {
        id: outputsNameWidth
        visible: false
        text: page.hasXOver ? "High Mid:" : ""
        font.pixelSize: 16
    }
}
