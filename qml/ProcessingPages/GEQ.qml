// The 28 band faders of a graphic EQ over their panel (1086 x 415 at full size, scaled to fit):
// fader k's centre at x = 47 + k x 946 / 27, its travel 271 px from +12 dB (128 px above the
// panel's centre) to -12 dB. A knob is dragged; a click on the slot moves the knob there; a
// double click puts the band back to 0 dB. The band being moved shows its gain at the top.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: panel
    objectName: "geqFaders"

    // The band fader drivers (normalised value, network value 29696 .. 35840).
    property var faderDrivers: []
    readonly property real panelWidth: 1086
    readonly property real panelHeight: 415
    readonly property real fullScale: Math.min(width / panelWidth, height / panelHeight)
    readonly property real travelTop: panelHeight / 2 - 128
    readonly property real travel: 271
    readonly property real knobHeight: 34
    readonly property real knobWidth: 24
    property int activeBand: -1
    readonly property var labels: ["31", "40", "50", "63", "80", "100", "125", "160", "200", "250", "315", "400",
                                   "500", "630", "800", "1k", "1k25", "1k6", "2k", "2k5", "3k15", "4k", "5k", "6k3",
                                   "8k", "10k", "12k5", "16k"]
    signal bandEdited(int band)

    function bandX(k) { return 47 + k * 946 / 27 }
    function gainText(driver) {
        if (!driver)
            return ""
        var dB = (driver.networkValue - 32768) / 256
        return (dB > 0 ? "+" : "") + dB.toFixed(1) + " dB"
    }
    // The knob centre's y of a band (panel coordinates).
    function knobCentreY(k) {
        var d = faderDrivers && k < faderDrivers.length ? faderDrivers[k] : null
        return travelTop + (1 - (d ? d.value : 0.5)) * travel
    }
    // Where in the item (scaled) a band's knob centre is, for tests and tools.
    function knobPoint(k) { return Qt.point(bandX(k) * fullScale, knobCentreY(k) * fullScale) }

    implicitWidth: panelWidth
    implicitHeight: panelHeight

    Item {
        id: art
        width: panel.panelWidth
        height: panel.panelHeight
        scale: panel.fullScale
        transformOrigin: Item.TopLeft

        Image {
            anchors.fill: parent
            source: "qrc:/GEQ_ConstantQ_BG.png"
            smooth: true
        }

        Repeater {
            id: faders
            model: panel.faderDrivers ? panel.faderDrivers.length : 0
            Item {
                id: fader
                objectName: "geqFader" + index
                readonly property var driver: panel.faderDrivers[index]
                readonly property real centreY: (1 - (driver ? driver.value : 0.5)) * panel.travel
                x: panel.bandX(index) - width / 2
                y: panel.travelTop
                width: 30
                height: panel.travel

                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 9; height: panel.travel
                    source: "qrc:/GEQ_ConstantQ_Fader_Track.png"
                }
                Image {
                    objectName: "geqKnob" + index
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: fader.centreY - height / 2
                    width: panel.knobWidth; height: panel.knobHeight
                    source: "qrc:/GEQ_ConstantQ_Fader.png"
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.topMargin: -panel.knobHeight / 2
                    anchors.bottomMargin: -panel.knobHeight / 2
                    property real offset: 0
                    function setFrom(y) {
                        if (!fader.driver)
                            return
                        var v = 1 - (y - panel.knobHeight / 2 - offset) / panel.travel
                        fader.driver.value = Math.max(0, Math.min(1, v))
                        panel.bandEdited(index)
                    }
                    onPressed: {
                        panel.activeBand = index
                        var knobY = fader.centreY + panel.knobHeight / 2
                        offset = Math.abs(mouse.y - knobY) <= panel.knobHeight / 2 ? mouse.y - knobY : 0
                        if (offset === 0 && Math.abs(mouse.y - knobY) > panel.knobHeight / 2)
                            setFrom(mouse.y)
                    }
                    onPositionChanged: if (pressed) setFrom(mouse.y)
                    onDoubleClicked: {
                        if (fader.driver) {
                            fader.driver.value = 0.5
                            panel.bandEdited(index)
                        }
                    }
                    onReleased: panel.activeBand = -1
                    onCanceled: panel.activeBand = -1
                }
            }
        }

        Text {
            objectName: "geqActiveBandText"
            visible: panel.activeBand >= 0
            anchors.horizontalCenter: parent.horizontalCenter
            y: 18
            text: panel.activeBand >= 0 ? panel.labels[panel.activeBand] + " Hz: "
                                          + panel.gainText(panel.faderDrivers[panel.activeBand]) : ""
            color: BrindletEnums.tintBright
            font.pixelSize: 22
        }
    }
}
