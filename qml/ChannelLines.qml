import QtQuick 2.15

// The signal lines drawn across a strip: one for a mono channel, two for the left channel of a
// stereo pair; with useXOvers one per crossover output (doubled for the left of a pair).
Item {
    id: lines
    property var channel: null
    property bool useXOvers: false
    property color lineColour: "white"
    property bool isBypass: false

    readonly property bool _stereoLeft: channel ? channel.isStereoLHS === true : false
    readonly property int lineCount: {
        if (useXOvers) {
            if (!channel)
                return 1
            var outputs = (channel.numberOfXOvers !== undefined ? channel.numberOfXOvers : 0) + 1
            return _stereoLeft ? 2 * outputs : outputs
        }
        return _stereoLeft ? 2 : 1
    }
    readonly property int lineHeight: lineCount <= 5 ? 2 : 1
    readonly property int lineGap: lineCount <= 5 ? 5 : 3

    Column {
        id: column
        anchors.verticalCenter: parent.verticalCenter
        x: -2
        spacing: lines.lineGap
        Repeater {
            model: lines.lineCount
            Rectangle {
                width: lines.width + 4
                height: lines.lineHeight
                color: lines.lineColour
            }
        }
    }

    Rectangle {
        anchors.fill: column
        visible: lines.isBypass
        color: "black"
        opacity: 0.65
        radius: 4
        border.width: 2
        border.color: "black"
    }
}
