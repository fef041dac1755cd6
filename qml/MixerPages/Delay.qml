// stand-in: inpages replaces it.
// A channel's delay panel: the delay in the system's delay unit.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: delayForm
    objectName: "delayForm"
    property var channelBackend: null
    property var delayUnitsDriver: null
    property var delayTemperatureDriver: null
    readonly property int unit: delayUnitsDriver ? delayUnitsDriver.value : 0
    readonly property real temperature: delayTemperatureDriver ? (delayTemperatureDriver.networkValue - 0x8000) / 256 : 20
    width: 360
    height: 120
    radius: 5
    color: BrindletEnums.formBackground

    Row {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Delay:"
            color: BrindletEnums.plainBright
            font.pixelSize: 18
        }
        BrindletValueEdit {
            objectName: "delayValueEdit"
            width: 160
            height: 60
            driver: delayForm.channelBackend ? delayForm.channelBackend.delayValueDriver : null
            delayTemperature: delayForm.temperature
            valueType: delayForm.unit === 0 ? BrindletEnums.Milliseconds96k
                     : delayForm.unit === 1 ? BrindletEnums.DelayMetres
                     : delayForm.unit === 2 ? BrindletEnums.DelayFeet : BrindletEnums.DelaySamples
        }
    }
}
