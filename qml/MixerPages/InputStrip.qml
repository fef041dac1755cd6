// One row of the inputs list: the boxes of an input channel from its name to its crosspoint
// routing, with the channel's signal line drawn through the gaps. The columns (titles, widths
// and the monitor points they stand for) are fixed here; the list and the selected-input form
// read them to place their heads and frames. Other pages jump to a column by its index.
import QtQuick 2.15
import Brindlet 1.0
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: strip
    height: 48

    property var channel: null
    // The x of each column; by default the free width is shared out evenly between them.
    property var columnX: columnPositions(width)
    // The column drawn hovered, and the column framed (the selected form's current column).
    property int hoveredColumn: -1
    property int framedColumn: -1

    readonly property var columnTitles: ["Name", "Input", "Gate", "Insert\nA", "PEQ", "Comp", "Insert\nB",
                                         "Delay", "AMM", "Level", "XPoint\nRouting"]
    readonly property var columnWidths: [120, 135, 56, 60, 70, 60, 60, 80, 40, 70, 60]
    readonly property var monitorPoints: [MonitorPointEnum.MONITOR_PREAMP, MonitorPointEnum.MONITOR_TRIM,
                                          MonitorPointEnum.MONITOR_GATE, MonitorPointEnum.MONITOR_INSERT_RETURN_A,
                                          MonitorPointEnum.MONITOR_PEQ, MonitorPointEnum.MONITOR_COMP,
                                          MonitorPointEnum.MONITOR_INSERT_RETURN_B, MonitorPointEnum.MONITOR_DELAY,
                                          MonitorPointEnum.MONITOR_AMM, MonitorPointEnum.MONITOR_FADER,
                                          MonitorPointEnum.MONITOR_OFF]
    readonly property int columnCount: columnWidths.length

    readonly property bool linked: channel ? !!channel.channelConnectionCompleted : false
    readonly property bool stereoLeft: channel ? !!channel.isStereoLHS : false
    readonly property var partner: channel && stereoLeft ? channel.stereoRHSBackend : null
    readonly property color channelColour: channel ? channel.colour : "#808080"

    function columnPositions(w) {
        var sum = 0
        for (var i = 0; i < columnWidths.length; ++i)
            sum += columnWidths[i]
        var gap = Math.max(0, (w - sum) / (columnWidths.length - 1))
        var xs = [], x = 0
        for (var j = 0; j < columnWidths.length; ++j) {
            xs.push(x)
            x += columnWidths[j] + gap
        }
        return xs
    }
    function xOf(i) { return columnX && columnX.length > i ? columnX[i] : 0 }
    // The column under x, or -1 between columns.
    function columnAt(x) {
        for (var i = 0; i < columnCount; ++i)
            if (x >= xOf(i) && x < xOf(i) + columnWidths[i])
                return i
        return -1
    }
    // The zone a crosspoint feeds, or -1.
    function zoneOf(cross) {
        if (!cross)
            return -1
        if (cross.zoneNumber !== undefined)
            return cross.zoneNumber
        return cross.zone !== undefined ? cross.zone : -1
    }
    // Whether a processing block's bypass driver is on (false without one).
    function bypassOf(block) {
        return !!(block && block.bypassDriver && block.bypassDriver.value)
    }
    function meterOf(name) { return channel ? channel[name] : null }
    function partnerMeterOf(name) { return partner ? partner[name] : null }

    // The signal line through the gaps, behind the boxes.
    ChannelLines {
        visible: strip.linked
        x: strip.xOf(0) + strip.columnWidths[0]
        width: Math.max(0, strip.xOf(strip.columnCount - 1) - x)
        height: parent.height
        channel: strip.channel
        lineColour: "#DDDDDD"
    }

    component Box: StripBox {
        property int column: 0
        x: strip.xOf(column)
        width: strip.columnWidths[column]
        height: strip.height
        visible: strip.linked
    }
    // A bypassed block: the line drawn through its box, dimmed.
    component BypassLine: ChannelLines {
        anchors.fill: parent
        channel: strip.channel
        lineColour: "#DDDDDD"
        isBypass: true
    }
    // A small sketch of a block's curve, standing for the block's own graph: straight
    // segments between points given as fractions of the box.
    component CurveSketch: Item {
        id: sketch
        property var points: []
        property color colour: BrindletEnums.tintBright
        anchors.fill: parent
        anchors.margins: 4
        Repeater {
            model: Math.max(0, sketch.points.length - 1)
            Rectangle {
                readonly property var a: sketch.points[index]
                readonly property var b: sketch.points[index + 1]
                readonly property real dx: (b[0] - a[0]) * sketch.width
                readonly property real dy: (b[1] - a[1]) * sketch.height
                x: a[0] * sketch.width
                y: a[1] * sketch.height - height / 2
                width: Math.sqrt(dx * dx + dy * dy)
                height: 1.5
                antialiasing: true
                transformOrigin: Item.Left
                rotation: Math.atan2(dy, dx) * 180 / Math.PI
                color: sketch.colour
            }
        }
    }

    // 0: name
    Box {
        objectName: "nameBox"
        column: 0
        visible: true
        stripBoxBorder: strip.channelColour
        canHaveMeters: false
        Column {
            anchors.fill: parent
            anchors.leftMargin: 2
            Text {
                objectName: "numberText"
                width: parent.width
                height: 14
                text: !strip.channel ? "" : strip.stereoLeft
                      ? (strip.channel.channelNumber + 1) + "/" + (strip.channel.channelNumber + 2) + ":"
                      : (strip.channel.channelNumber + 1) + ":"
                color: "white"
                font.pixelSize: 12
            }
            Text {
                objectName: "nameText"
                width: parent.width
                height: 28
                text: strip.channel ? strip.channel.name : ""
                color: "white"
                font.pixelSize: 16
                fontSizeMode: Text.Fit
                minimumPixelSize: 8
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Text {
        objectName: "connectingText"
        x: strip.xOf(1)
        width: strip.columnWidths[1]
        height: strip.height
        visible: strip.channel !== null && !strip.linked
        text: "Connecting..."
        color: BrindletEnums.plainDim
        font.pixelSize: 12
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }

    // 1: input
    Box {
        id: inputBox
        objectName: "inputBox"
        column: 1
        meterDriver: strip.meterOf("meterPostDigitalAttenDriver")
        meterDriverRHS: strip.partnerMeterOf("meterPostDigitalAttenDriver")
        readonly property bool micPre: strip.channel ? strip.channel.micPreActive : false
        readonly property bool padOn: micPre && strip.channel.micPrePadDriver ? !!strip.channel.micPrePadDriver.value : false
        Column {
            anchors.fill: parent
            Text {
                objectName: "sourceText"
                width: parent.width; height: 14
                text: strip.channel ? strip.channel.sourceString : ""
                color: "white"
                font.pixelSize: 10
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Row {
                height: 15
                spacing: 3
                visible: inputBox.micPre
                Text {
                    width: 50; height: 15
                    readonly property var driver: strip.channel ? strip.channel.micPreGainDriver : null
                    text: driver ? "Gain " + BrindletEnums.valueText(BrindletEnums.GainWholedB, driver.networkValue,
                                       { offset: inputBox.padOn ? -20 : 0, unit: "", readOnly: true }) : ""
                    color: "white"
                    font.pixelSize: 9
                    verticalAlignment: Text.AlignVCenter
                }
                Rectangle {
                    objectName: "padLamp"
                    width: 24; height: 13
                    radius: 2
                    readonly property bool on: inputBox.padOn
                    color: on ? "#2e9e2e" : "transparent"
                    border.color: "#2e9e2e"
                    Text { anchors.centerIn: parent; text: "Pad"; color: "white"; font.pixelSize: 8 }
                }
                Rectangle {
                    objectName: "phantomLamp"
                    width: 24; height: 13
                    radius: 2
                    readonly property bool on: strip.channel && strip.channel.micPre48VDriver ? !!strip.channel.micPre48VDriver.value : false
                    color: on ? "#d42020" : "transparent"
                    border.color: "#d42020"
                    Text { anchors.centerIn: parent; text: "48V"; color: "white"; font.pixelSize: 8 }
                }
            }
            Row {
                height: 15
                spacing: 3
                Text {
                    width: 77; height: 15
                    readonly property var driver: strip.channel ? strip.channel.trimDriver : null
                    text: driver ? "Trim " + BrindletEnums.valueText(BrindletEnums.Gain, driver.networkValue, { unit: "", readOnly: true }) : ""
                    color: "white"
                    font.pixelSize: 9
                    verticalAlignment: Text.AlignVCenter
                }
                Rectangle {
                    objectName: "polarityLamp"
                    width: 24; height: 13
                    radius: 2
                    readonly property bool on: strip.channel && strip.channel.polarityDriver ? !!strip.channel.polarityDriver.value : false
                    color: on ? "#e0c020" : "transparent"
                    border.color: "#e0c020"
                    Text { anchors.centerIn: parent; text: "Pol"; color: parent.on ? "black" : "white"; font.pixelSize: 8 }
                }
            }
        }
    }

    // 2: gate
    Box {
        id: gateBox
        objectName: "gateBox"
        column: 2
        readonly property var gate: strip.channel ? strip.channel.gateBackend : null
        readonly property bool bypassed: strip.bypassOf(gate)
        GateDuckerGraph {
            objectName: "gateOverview"
            visible: !gateBox.bypassed
            x: 4; y: (parent.height - height) / 2
            width: parent.width - 17; height: Math.min(40, parent.height - 8)
            overview: true
            backend: gateBox.gate
        }
        GainReductionMiniMeter {
            anchors.right: parent.right; anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 5; height: Math.min(40, parent.height - 8)
            driver: gateBox.gate ? gateBox.gate.meterGateGRDriver : null
            bypassed: gateBox.bypassed
        }
        BypassLine { visible: gateBox.bypassed }
    }

    // 3 and 6: the inserts
    InsertBox {
        objectName: "insertABox"
        x: strip.xOf(3)
        width: strip.columnWidths[3]
        height: strip.height
        visible: strip.linked
        channel: strip.channel
        insertIndex: 0
    }
    InsertBox {
        objectName: "insertBBox"
        x: strip.xOf(6)
        width: strip.columnWidths[6]
        height: strip.height
        visible: strip.linked
        channel: strip.channel
        insertIndex: 1
    }

    // 4: PEQ
    Box {
        id: peqBox
        objectName: "peqBox"
        column: 4
        meterDriver: strip.meterOf("meterPostPEQDriver")
        meterDriverRHS: strip.partnerMeterOf("meterPostPEQDriver")
        readonly property var peq: strip.channel && strip.channel.bandDriverInterface ? strip.channel.bandDriverInterface : null
        readonly property bool bypassed: strip.bypassOf(peq)
        PEQOverview {
            anchors.fill: parent
            anchors.margins: 2
            visible: !peqBox.bypassed
            driver: peqBox.peq
        }
        BypassLine { visible: peqBox.bypassed }
    }

    // 5: compressor
    Box {
        id: compBox
        objectName: "compBox"
        column: 5
        meterDriver: strip.meterOf("meterPostCompDriver")
        meterDriverRHS: strip.partnerMeterOf("meterPostCompDriver")
        readonly property var compressor: strip.channel ? strip.channel.compressorBackend : null
        readonly property bool bypassed: compressor && compressor.bypassDriver ? !!compressor.bypassDriver.value : false
        CompressorGraph {
            objectName: "compOverview"
            visible: !compBox.bypassed
            x: 4; y: (parent.height - height) / 2
            width: parent.width - 17; height: Math.min(40, parent.height - 8)
            overview: true
            backend: compBox.compressor
        }
        GainReductionMiniMeter {
            anchors.right: parent.right; anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 5; height: Math.min(40, parent.height - 8)
            driver: compBox.compressor ? compBox.compressor.meterGRDriver : null
            bypassed: compBox.bypassed
        }
        BypassLine { visible: compBox.bypassed }
    }

    // 7: delay
    Box {
        id: delayBox
        objectName: "delayBox"
        column: 7
        meterDriver: strip.meterOf("meterPostDelayDriver")
        meterDriverRHS: strip.partnerMeterOf("meterPostDelayDriver")
        readonly property var units: systemManager.delaySettingsUnitInputDriver
        readonly property var temperature: systemManager.delaySettingsTemperatureDriver
        readonly property int unit: units ? units.value : 0
        readonly property var driver: strip.channel ? strip.channel.delayValueDriver : null
        readonly property bool bypassed: strip.channel && strip.channel.delayBypassDriver ? !!strip.channel.delayBypassDriver.value : false
        Text {
            objectName: "delayText"
            anchors.fill: parent
            visible: !delayBox.bypassed
            readonly property var box: delayBox
            text: box.driver ? BrindletEnums.valueText([BrindletEnums.Milliseconds96k, BrindletEnums.DelayMetres,
                                                        BrindletEnums.DelayFeet, BrindletEnums.DelaySamples][Math.max(0, Math.min(3, box.unit))],
                                                       box.driver.networkValue,
                                                       { temperature: box.temperature ? (box.temperature.networkValue - 0x8000) / 256 : 20 })
                             : ""
            color: "white"
            font.pixelSize: 16
            fontSizeMode: Text.Fit
            minimumPixelSize: 8
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        BypassLine { visible: delayBox.bypassed }
    }

    // 8: automatic mic mixer
    Box {
        id: ammBox
        objectName: "ammBox"
        column: 8
        canHaveMeters: false
        readonly property var amm: strip.channel ? strip.channel.ammInputBackend : null
        readonly property bool inMixer: amm !== null && amm !== undefined && amm.ammPresence !== undefined && amm.ammPresence !== -1
        readonly property bool bypassed: !inMixer || !!amm.bypassed
        Text {
            anchors.fill: parent
            visible: !ammBox.bypassed
            text: ammBox.inMixer ? ammBox.amm.ammPresence + 1 : ""
            color: "white"
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        BypassLine { visible: ammBox.bypassed }
    }

    // 9: level
    Box {
        objectName: "levelBox"
        column: 9
        meterDriver: strip.meterOf("meterPostFaderDriver")
        meterDriverRHS: strip.partnerMeterOf("meterPostFaderDriver")
        StripFaderMute {
            objectName: "stripFaderMute"
            anchors.fill: parent
            channel: strip.channel
        }
    }

    // 10: crosspoint routing, the first three zones fed and, when more are, how many more
    Box {
        id: xpointBox
        objectName: "xpointBox"
        column: 10
        canHaveMeters: false
        readonly property var crosspoints: strip.channel && strip.channel.activeCrosspoints ? strip.channel.activeCrosspoints : []
        function shownZone(cross) {
            var zone = strip.zoneOf(cross)
            return zone >= 0 && zone < systemManager.numberOfZones
        }
        readonly property int moreZones: {
            var n = 0
            for (var i = 3; i < crosspoints.length; ++i)
                if (shownZone(crosspoints[i]))
                    ++n
            return n
        }
        Column {
            x: xpointBox.moreZones > 0 ? 2 : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Repeater {
                model: Math.min(3, xpointBox.crosspoints.length)
                Rectangle {
                    readonly property var cross: xpointBox.crosspoints[index]
                    readonly property int zoneNumber: strip.zoneOf(cross)
                    readonly property var zone: zoneNumber >= 0 ? systemManager.zoneChannelBackend(zoneNumber) : null
                    visible: xpointBox.shownZone(cross)
                    width: xpointBox.moreZones > 0 ? 40 : 50
                    height: 13
                    radius: 2
                    color: zone ? zone.colour : "grey"
                    Text {
                        anchors.fill: parent
                        text: parent.zone ? parent.zone.name : ""
                        color: parent.zone ? systemManager.contrastColourForIndex(parent.zone.colourIndex) : "black"
                        font.pixelSize: 10
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
        // The zones fed beyond the three shown.
        Text {
            objectName: "xpointMoreText"
            visible: xpointBox.moreZones > 0
            x: 43
            width: parent.width - x - 1
            height: parent.height
            text: "+" + xpointBox.moreZones
            color: "white"
            font.pixelSize: 11
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // The hovered column and the framed one.
    Rectangle {
        objectName: "hoverOverlay"
        visible: strip.hoveredColumn >= 0 && strip.linked
        x: strip.xOf(Math.max(0, strip.hoveredColumn))
        width: strip.hoveredColumn >= 0 ? strip.columnWidths[strip.hoveredColumn] : 0
        height: strip.height
        color: "#33ffffff"
        radius: 4
        border.width: 2
        border.color: strip.channelColour
    }
    Rectangle {
        objectName: "columnFrame"
        visible: strip.framedColumn >= 0
        x: strip.xOf(Math.max(0, strip.framedColumn)) - 3
        y: -3
        width: (strip.framedColumn >= 0 ? strip.columnWidths[strip.framedColumn] : 0) + 6
        height: strip.height + 6
        color: "transparent"
        radius: 5
        border.width: 5
        border.color: strip.channelColour
    }
}
