// The delay panel of a selected input: the delay in the unit's chosen units, the choice of
// units (one setting for every input delay, kept by the unit) and, for distances, the air
// temperature the distance is worked out with.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

Item {
    id: delay
    objectName: "delayPanel"
    width: 520; height: 300

    property var channelBackend: null
    property var delayUnitsDriver: null
    property var delayTemperatureDriver: null
    // 0 milliseconds, 1 metres, 2 feet, 3 samples.
    readonly property int units: delayUnitsDriver ? delayUnitsDriver.value : 0
    readonly property real temperatureC: delayTemperatureDriver ? (delayTemperatureDriver.networkValue - 0x8000) / 256 : 20
    readonly property var valueTypes: [BrindletEnums.Milliseconds96k, BrindletEnums.DelayMetres,
                                       BrindletEnums.DelayFeet, BrindletEnums.DelaySamples]

    Column {
        x: 20; y: 20
        spacing: 20

        Row {
            spacing: 20
            height: 60
            Text {
                width: 120; height: 60
                text: "Delay:"
                color: "white"
                font.pixelSize: 18
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
            }
            BrindletValueEdit {
                objectName: "delayValue"
                width: 160; height: 60
                driver: delay.channelBackend ? delay.channelBackend.delayValueDriver : null
                valueType: delay.valueTypes[Math.max(0, Math.min(3, delay.units))]
                delayTemperature: delay.temperatureC
            }
        }

        Row {
            spacing: 10
            height: 40
            Item { width: 130; height: 1 }
            Repeater {
                model: ["Milliseconds", "Metres", "Feet", "Samples"]
                RadioButton {
                    objectName: "delayUnits" + index
                    text: modelData
                    font.pixelSize: 14
                    checked: delay.units === index
                    enabled: delay.delayUnitsDriver !== null
                    onClicked: if (delay.delayUnitsDriver) delay.delayUnitsDriver.value = index
                }
            }
        }

        Row {
            spacing: 20
            height: 40
            visible: delay.units === 1 || delay.units === 2
            Text {
                width: 120; height: 40
                text: "Temperature"
                color: "white"
                font.pixelSize: 18
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
            }
            BrindletValueEdit {
                objectName: "delayTemperature"
                width: 120; height: 40
                driver: delay.delayTemperatureDriver
                valueType: delay.units === 2 ? BrindletEnums.TemperatureF : BrindletEnums.TemperatureC
            }
        }
    }
}
