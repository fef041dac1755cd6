// One zone as a row of 13 boxes, from its name through its processing to its outputs, with the
// signal lines between them. The strip only shows: the zones list and the selected-zone form
// find the box under the pointer themselves (ZoneStripTables.js holds the layout).
import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"
import "ZoneStripTables.js" as Tables

Item {
    id: strip
    objectName: "zoneStrip"

    // The zone backend shown.
    property var stripChannel: null
    // The box drawn as hovered (-1 none).
    property int hoveredBox: -1

    readonly property var boxTitles: Tables.titles
    readonly property var boxWidths: Tables.widths
    readonly property var boxMonitorPoints: Tables.monitorPoints
    readonly property bool linked: stripChannel ? !!stripChannel.channelConnectionCompleted : false
    readonly property bool stereoLeft: stripChannel ? !!stripChannel.isStereoLHS : false
    readonly property var rhs: stripChannel && stereoLeft ? stripChannel.stereoRHSBackend : null
    readonly property color zoneColour: stripChannel ? stripChannel.colour : BrindletEnums.plainDim
    readonly property color lineColour: "#DDDDDD"

    function boxX(k) { return Tables.boxX(k, width) }
    function rhsMeter(name) { return rhs ? rhs[name] : null }
    function hasDriver(d) { return d !== null && d !== undefined }

    height: Tables.STRIP_HEIGHT

    // ---- signal lines in the gaps
    Repeater {
        model: strip.linked ? Tables.BOXES - 1 : 0
        ChannelLines {
            x: strip.boxX(index) + Tables.widths[index]
            width: strip.boxX(index + 1) - x
            height: strip.height
            channel: strip.stripChannel
            useXOvers: index === 10
            lineColour: strip.lineColour
        }
    }

    // ---- 0 Name
    StripBox {
        id: nameBox
        objectName: "zoneStripName"
        x: strip.boxX(0)
        width: Tables.widths[0]
        height: strip.height
        canHaveMeters: false
        stripBoxBorder: strip.zoneColour
        Text {
            id: numberText
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            text: strip.stripChannel ? (strip.stereoLeft
                                        ? (strip.stripChannel.channelNumber + 1) + "/" + (strip.stripChannel.channelNumber + 2) + ":"
                                        : (strip.stripChannel.channelNumber + 1) + ":") : ""
            color: BrindletEnums.plainMid
            font.pixelSize: 12
        }
        Text {
            objectName: "zoneStripNameText"
            anchors.left: numberText.right
            anchors.leftMargin: 4
            anchors.right: parent.right
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: strip.stripChannel ? strip.stripChannel.name : ""
            textFormat: Text.PlainText
            color: BrindletEnums.plainBright
            font.pixelSize: 16
            fontSizeMode: Text.Fit
            minimumPixelSize: 8
            elide: Text.ElideRight
        }
    }

    Text {
        objectName: "zoneStripConnecting"
        visible: !strip.linked
        x: strip.boxX(1)
        anchors.verticalCenter: parent.verticalCenter
        text: "Connecting..."
        color: BrindletEnums.plainDim
        font.pixelSize: 12
    }

    Item {
        id: boxes
        anchors.fill: parent
        visible: strip.linked

        // ---- 1 Selector: the source names, the current one centred in a white frame
        StripBox {
            id: selectorBox
            x: strip.boxX(1); width: Tables.widths[1]; height: strip.height
            canHaveMeters: false
            readonly property var selector: strip.stripChannel ? strip.stripChannel.sourceSelector : null
            readonly property var sources: selector ? selector.sourcesList : null
            readonly property int count: sources ? sources.count : 0
            readonly property int current: selector ? selector.currentSource : 0
            readonly property real rowHeight: 12
            ChannelLines {
                anchors.fill: parent
                visible: selectorBox.count === 0
                channel: strip.stripChannel
                lineColour: strip.lineColour
                isBypass: true
            }
            Item {
                objectName: "zoneStripSelectorNames"
                anchors.fill: parent
                anchors.margins: 2
                clip: true
                visible: selectorBox.count > 0
                Column {
                    width: parent.width
                    y: parent.height / 2 - (selectorBox.current + 0.5) * selectorBox.rowHeight
                    Repeater {
                        model: selectorBox.sources
                        Text {
                            width: parent.width
                            height: selectorBox.rowHeight
                            text: model.name
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: index === selectorBox.current ? BrindletEnums.plainBright : BrindletEnums.plainMid
                            font.pixelSize: 10
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: selectorBox.rowHeight + 2
                    y: (parent.height - height) / 2
                    color: "transparent"
                    border.color: "white"
                    border.width: 1
                }
            }
        }

        // ---- 2 Priority inputs
        StripBox {
            id: priorityBox
            x: strip.boxX(2); width: Tables.widths[2]; height: strip.height
            canHaveMeters: false
            readonly property var inputs: strip.stripChannel
                                          ? [strip.stripChannel.priorityInput1, strip.stripChannel.priorityInput2] : [null, null]
            readonly property var grDrivers: strip.stripChannel
                                             ? [strip.stripChannel.priorityInput1MeterGRDriver,
                                                strip.stripChannel.priorityInput2MeterGRDriver] : [null, null]
            readonly property int assigned: (strip.hasDriver(inputs[0]) ? 1 : 0) + (strip.hasDriver(inputs[1]) ? 1 : 0)
            Column {
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: 2
                    Row {
                        readonly property var input: priorityBox.inputs[index]
                        visible: strip.hasDriver(input)
                        height: priorityBox.assigned === 2 ? 19 : 40
                        spacing: 1
                        BrindletMeter {
                            width: 5; height: parent.height
                            driver: parent.input ? parent.input.meterDriver : null
                        }
                        Rectangle {
                            width: 44; height: 12
                            anchors.verticalCenter: parent.verticalCenter
                            color: parent.input ? parent.input.colour : "transparent"
                            Text {
                                anchors.fill: parent
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: parent.parent.input ? parent.parent.input.name : ""
                                textFormat: Text.PlainText
                                color: parent.parent.input && typeof systemManager !== "undefined"
                                       ? systemManager.contrastColourForIndex(parent.parent.input.colourIndex) : "white"
                                font.pixelSize: 10
                                elide: Text.ElideRight
                            }
                        }
                        Rectangle {   // the gain reduction the ducker applies for this input
                            width: 5; height: parent.height
                            color: BrindletEnums.plainDark
                            readonly property var gr: priorityBox.grDrivers[index]
                            Rectangle {
                                objectName: "gainReductionBar"
                                width: parent.width
                                height: parent.gr ? Math.min(1, Math.max(0, 1 - parent.gr.value)) * parent.height : 0
                                color: "#ffcc00"
                            }
                        }
                    }
                }
            }
            ChannelLines {
                anchors.fill: parent
                visible: priorityBox.assigned === 0
                channel: strip.stripChannel
                lineColour: strip.lineColour
                isBypass: true
            }
        }

        // ---- 3 XPoint routing: the first active crosspoints
        StripBox {
            id: xpointBox
            x: strip.boxX(3); width: Tables.widths[3]; height: strip.height
            meterDriver: strip.stripChannel ? strip.stripChannel.meterPostMatrixDriver : null
            meterDriverRHS: strip.rhsMeter("meterPostMatrixDriver")
            readonly property var crosspoints: strip.stripChannel && strip.stripChannel.activeCrosspoints
                                               ? strip.stripChannel.activeCrosspoints : []
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 1
                Repeater {
                    model: Math.min(3, xpointBox.crosspoints.length)
                    Rectangle {
                        readonly property var source: xpointBox.crosspoints[index]
                        width: parent.width; height: 12
                        color: source && source.colour !== undefined ? source.colour : BrindletEnums.plainDark
                        Text {
                            objectName: "zoneXpointLabel" + index
                            anchors.fill: parent
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: parent.source && parent.source.name !== undefined ? parent.source.name : ""
                            textFormat: Text.PlainText
                            color: parent.source && parent.source.colourIndex !== undefined
                                   && typeof systemManager !== "undefined"
                                   ? systemManager.contrastColourForIndex(parent.source.colourIndex) : "white"
                            font.pixelSize: 10
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }

        // ---- 4 Insert
        InsertBox {
            objectName: "zoneInsertBox"
            x: strip.boxX(4); width: Tables.widths[4]; height: strip.height
            channel: strip.stripChannel
            insertIndex: 0
        }

        // ---- 5 PEQ: the curve overview, or the bypass line
        StripBox {
            id: peqBox
            objectName: "zonePEQBox"
            x: strip.boxX(5); width: Tables.widths[5]; height: strip.height
            meterDriver: strip.stripChannel ? strip.stripChannel.meterPostPEQDriver : null
            meterDriverRHS: strip.rhsMeter("meterPostPEQDriver")
            readonly property var peq: strip.stripChannel && strip.stripChannel.bandDriverInterface
                                       ? strip.stripChannel.bandDriverInterface : null
            readonly property bool bypassed: !!(peq && peq.bypassDriver && peq.bypassDriver.value)
            PEQOverview {
                anchors.fill: parent
                anchors.margins: 2
                visible: !peqBox.bypassed
                lastBandColour: "orange"
                driver: peqBox.peq
            }
            ChannelLines {
                anchors.fill: parent
                visible: peqBox.bypassed
                channel: strip.stripChannel
                lineColour: strip.lineColour
                isBypass: true
            }
        }

        // ---- 6 GEQ / PEQ: a graphic-EQ icon
        StripBox {
            x: strip.boxX(6); width: Tables.widths[6]; height: strip.height
            canHaveMeters: false
            Row {
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: [10, 16, 22, 14, 8, 18, 12]
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: 4; height: modelData
                        color: BrindletEnums.tintBright
                    }
                }
            }
        }

        // ---- 7 Comp: the transfer curve and the gain reduction
        StripBox {
            id: compBox
            x: strip.boxX(7); width: Tables.widths[7]; height: strip.height
            meterDriver: strip.stripChannel ? strip.stripChannel.meterPostCompDriver : null
            meterDriverRHS: strip.rhsMeter("meterPostCompDriver")
            readonly property var comp: strip.stripChannel ? strip.stripChannel.compressorBackend : null
            readonly property bool bypassed: comp && comp.bypassDriver ? !!comp.bypassDriver.value : false
            CompressorGraph {
                objectName: "zoneCompOverview"
                visible: !compBox.bypassed
                x: 4; y: (parent.height - height) / 2
                width: parent.width - 17; height: Math.min(40, parent.height - 8)
                overview: true
                backend: compBox.comp
            }
            GainReductionMiniMeter {
                anchors.right: parent.right; anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 5; height: Math.min(40, parent.height - 8)
                driver: compBox.comp ? compBox.comp.meterGRDriver : null
                bypassed: compBox.bypassed
            }
            ChannelLines {
                anchors.fill: parent
                visible: compBox.bypassed
                channel: strip.stripChannel
                lineColour: strip.lineColour
                isBypass: true
            }
        }

        // ---- 8 Delay
        StripBox {
            id: delayBox
            x: strip.boxX(8); width: Tables.widths[8]; height: strip.height
            canHaveMeters: false
            readonly property var value: strip.stripChannel ? strip.stripChannel.delayValueDriver : null
            readonly property bool bypassed: strip.stripChannel && strip.stripChannel.delayBypassDriver
                                             ? !!strip.stripChannel.delayBypassDriver.value : false
            readonly property var unitDriver: typeof systemManager !== "undefined" ? systemManager.delaySettingsUnitZoneDriver : null
            readonly property var temperatureDriver: typeof systemManager !== "undefined" ? systemManager.delaySettingsTemperatureDriver : null
            readonly property int unit: unitDriver ? unitDriver.value : 0
            Text {
                objectName: "zoneStripDelay"
                anchors.fill: parent
                visible: !delayBox.bypassed
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: delayBox.value
                      ? BrindletEnums.valueText(delayBox.unit === 0 ? BrindletEnums.Milliseconds96k
                                                : delayBox.unit === 1 ? BrindletEnums.DelayMetres
                                                : delayBox.unit === 2 ? BrindletEnums.DelayFeet : BrindletEnums.DelaySamples,
                                                delayBox.value.networkValue,
                                                { temperature: delayBox.temperatureDriver
                                                               ? (delayBox.temperatureDriver.networkValue - 0x8000) / 256 : 20 })
                      : ""
                color: BrindletEnums.plainBright
                font.pixelSize: 16
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
            }
            ChannelLines {
                anchors.fill: parent
                visible: delayBox.bypassed
                channel: strip.stripChannel
                lineColour: strip.lineColour
                isBypass: true
            }
        }

        // ---- 9 ANC: the sampling lamp; a bypass line while the compensator is off
        StripBox {
            id: ancBox
            x: strip.boxX(9); width: Tables.widths[9]; height: strip.height
            canHaveMeters: false
            readonly property var anc: strip.stripChannel ? strip.stripChannel.ambientCompensatorBackend : null
            readonly property bool bypassed: !anc || !anc.bypassDriver || !!anc.bypassDriver.value
            readonly property bool sampling: !!anc && !!anc.samplingActiveDriver && !!anc.samplingActiveDriver.value
            ChannelLines {
                anchors.fill: parent
                visible: ancBox.bypassed
                channel: strip.stripChannel
                lineColour: strip.lineColour
                isBypass: true
            }
            Rectangle {
                objectName: "zoneStripAncLamp"
                anchors.centerIn: parent
                width: 30; height: 30
                radius: 15
                visible: !ancBox.bypassed
                color: ancBox.sampling ? "#00d000" : "black"
                border.color: "white"
                border.width: 2
            }
        }

        // ---- 10 Level
        StripBox {
            x: strip.boxX(10); width: Tables.widths[10]; height: strip.height
            meterDriver: strip.stripChannel ? strip.stripChannel.meterPostFaderDriver : null
            meterDriverRHS: strip.rhsMeter("meterPostFaderDriver")
            StripFaderMute {
                objectName: "zoneStripFaderMute"
                anchors.fill: parent
                channel: strip.stripChannel
            }
        }

        // ---- 11 Speaker processing
        StripBox {
            id: speakerBox
            x: strip.boxX(11); width: Tables.widths[11]; height: strip.height
            canHaveMeters: false
            readonly property int ways: strip.stripChannel ? strip.stripChannel.numberOfXOvers : 0
            readonly property bool bypassed: strip.stripChannel && strip.stripChannel.bypassXOversDriver
                                             ? !!strip.stripChannel.bypassXOversDriver.value : false
            Canvas {
                objectName: "zoneStripSpeakerIcon"
                anchors.centerIn: parent
                width: 40; height: 30
                visible: speakerBox.ways > 0
                readonly property int ways: speakerBox.ways
                readonly property bool grey: speakerBox.bypassed
                onWaysChanged: requestPaint()
                onGreyChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    if (ways <= 0)
                        return
                    // One hump per way, side by side, crossing where the ways meet.
                    var colours = ["#ff5050", "#ffd040", "#50ff50", "#50a0ff"]
                    var w = width / ways
                    for (var k = 0; k < ways; ++k) {
                        ctx.strokeStyle = grey ? "#777777" : colours[k % colours.length]
                        ctx.lineWidth = 2
                        ctx.beginPath()
                        ctx.moveTo(k * w - w * 0.3, height)
                        ctx.quadraticCurveTo(k * w + w / 2, -height * 0.6, (k + 1) * w + w * 0.3, height)
                        ctx.stroke()
                    }
                }
            }
            ChannelLines {
                anchors.fill: parent
                visible: speakerBox.ways === 0
                channel: strip.stripChannel
                lineColour: strip.lineColour
                isBypass: true
            }
        }

        // ---- 12 Outputs / limiters
        StripBox {
            id: outputsBox
            x: strip.boxX(12); width: Tables.widths[12]; height: strip.height
            canHaveMeters: false
            readonly property var outputs: strip.stripChannel && strip.stripChannel.stripOutputs
                                           ? strip.stripChannel.stripOutputs : []
            readonly property int shown: Math.min(2, outputs.length)
            // A socket's name ("Local Output 12") is wider than the box: it wraps onto a second
            // line and its text shrinks as far as it must, rather than being cut short.
            Column {
                anchors.centerIn: parent
                Repeater {
                    model: outputsBox.shown
                    Text {
                        objectName: "zoneStripOutput" + index
                        width: outputsBox.width - 6
                        height: (outputsBox.height - 4) / outputsBox.shown
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: outputsBox.outputs[index]
                        textFormat: Text.PlainText
                        color: BrindletEnums.plainBright
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 7
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    // The hovered box.
    Rectangle {
        objectName: "zoneStripHover"
        visible: strip.hoveredBox >= 0 && strip.linked
        x: visible ? strip.boxX(strip.hoveredBox) : 0
        width: visible ? Tables.widths[strip.hoveredBox] : 0
        height: strip.height
        radius: 4
        color: "#33ffffff"
        border.width: 2
        border.color: strip.zoneColour
    }
}
