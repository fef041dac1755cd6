// The frequency edit of one crossover of a zone; an edit pushes the other crossovers along so
// that they stay in order.
import QtQuick 2.15
import BrindletComponents 1.0
import "XOverFrequencies.js" as Frequencies

Row {
    id: freq
    property var zoneChannel: null
    property int crossover: 0
    property string caption: ""
    readonly property var driver: !zoneChannel ? null
                                  : crossover === 0 ? zoneChannel.xoverFreq0Driver
                                  : crossover === 1 ? zoneChannel.xoverFreq1Driver : zoneChannel.xoverFreq2Driver
    spacing: 8

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: freq.caption
        color: BrindletEnums.plainBright
        font.pixelSize: 16
    }
    BrindletValueEdit {
        id: edit
        objectName: "xoverFreqEdit" + freq.crossover
        width: 110; height: 30
        valueType: BrindletEnums.Frequency
        driver: freq.driver
    }
    Connections {
        target: freq.driver
        ignoreUnknownSignals: true
        // Only the user's own edit here pushes the others; the unit's values do not.
        function onValueChanged() {
            if (edit.editing || edit.hovered)
                Frequencies.pushOthers(freq.zoneChannel, freq.crossover)
        }
    }
}
