import QtQuick 2.15

// A read-only text of a parameter word.
Text {
    id: valueText
    width: 80; height: 30

    property var driver: null
    property int valueType: BrindletEnums.Raw
    property real rawSubtracted: 0
    property real rawDivided: 1
    property real conversionOffset: 0
    property string gainUnitString: " dB"
    property real delayTemperature: 20
    readonly property int minUWORD: driver ? driver.min : 0
    readonly property int maxUWORD: driver ? driver.max : 0
    readonly property bool zeroInfAtMax: (driver && driver.zeroInfAtMax !== undefined) ? !!driver.zeroInfAtMax : false
    readonly property int currentUWORD: driver ? driver.networkValue : 0

    text: BrindletEnums.valueText(valueType, currentUWORD, {
        rawSubtracted: rawSubtracted, rawDivided: rawDivided, offset: conversionOffset,
        unit: gainUnitString, temperature: delayTemperature, zeroInfAtMax: zeroInfAtMax, readOnly: true })
    color: "white"
    font.pixelSize: height / 2
    fontSizeMode: Text.Fit
    minimumPixelSize: 6
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
