// One crossover way of a zone: a panel framed in the way's colour with its title, the slopes of
// its lower and upper crossover, and its strip of boxes.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: way
    property var zoneChannel: null
    property int wayIndex: 0
    property int ways: 2
    property color wayColour: "white"
    property alias hovered: strip.hovered
    signal boxClicked(string box)

    readonly property var slopeNames: ["Butt 12", "Butt 18", "Butt 24", "L-R 12", "L-R 24", "1st Order"]
    readonly property var titles: zoneChannel ? zoneChannel.zoneOutputs() : []
    // Way i sits between crossover i - 1 (its low slope, the high-pass side) and crossover i;
    // the first way has no low slope and the last no high slope.
    readonly property string lowSlopeProperty: wayIndex > 0 ? "xover" + (wayIndex - 1) + "HigherSlope" : ""
    readonly property string highSlopeProperty: wayIndex + 1 < ways ? "xover" + wayIndex + "LowerSlope" : ""

    // The page sets the width; the boxes share it.
    width: 4 * 64 + 3 * 4 + 16
    height: column.height + 16
    color: "transparent"
    border.color: wayColour
    border.width: 2
    radius: 5

    component SlopeRow: Row {
        id: slopeRow
        property string caption: ""
        property string slopeProperty: ""
        spacing: 6
        height: 30
        Text {
            width: 78
            anchors.verticalCenter: parent.verticalCenter
            text: slopeRow.caption
            color: BrindletEnums.plainBright
            font.pixelSize: 13
        }
        BrindletComboBox {
            objectName: "xoverSlope" + way.wayIndex + slopeRow.caption.charAt(0)
            width: way.width - 16 - 84; height: 30
            model: way.slopeNames
            currentIndexSource: way.zoneChannel && slopeRow.slopeProperty !== "" ? way.zoneChannel[slopeRow.slopeProperty] : -1
            onActivated: if (way.zoneChannel && slopeRow.slopeProperty !== "") way.zoneChannel[slopeRow.slopeProperty] = currentIndex
        }
    }

    Column {
        id: column
        x: 8; y: 8
        spacing: 6
        Text {
            objectName: "xoverWayTitle" + way.wayIndex
            text: way.titles.length > way.wayIndex + 1 ? way.titles[way.wayIndex + 1] : ""
            color: way.wayColour
            font.pixelSize: 16
            font.bold: true
        }
        SlopeRow {
            caption: "Low Slope:"
            slopeProperty: way.lowSlopeProperty
            // Kept in place (invisible) so that every way's boxes line up.
            opacity: way.wayIndex > 0 ? 1 : 0
            enabled: way.wayIndex > 0
        }
        SlopeRow {
            caption: "High Slope:"
            slopeProperty: way.highSlopeProperty
            opacity: way.wayIndex + 1 < way.ways ? 1 : 0
            enabled: way.wayIndex + 1 < way.ways
        }
        XOverStrip {
            id: strip
            zoneChannel: way.zoneChannel
            way: way.wayIndex
            boxWidth: Math.min(64, Math.floor((way.width - 16 - 3 * strip.spacing) / 4))
            wayColour: way.wayColour
            onBoxClicked: way.boxClicked(box)
        }
    }
}
