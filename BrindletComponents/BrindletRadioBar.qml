import QtQuick 2.15

// A row of buttons, one per model entry, one of them current.
Item {
    id: bar
    width: 300; height: 40

    signal activated()
    signal activatedBySource()

    property var model: []
    property int currentIndex: -1
    property int currentIndexSource: -1
    readonly property int count: model ? model.length : 0

    onCurrentIndexSourceChanged: revertToCurrentIndexSource()
    function revertToCurrentIndexSource() {
        if (currentIndexSource !== currentIndex) {
            currentIndex = currentIndexSource
            activatedBySource()
        }
    }

    Row {
        anchors.fill: parent
        Repeater {
            id: repeater
            model: bar.model
            BrindletButton {
                readonly property bool current: index === bar.currentIndex
                width: bar.count > 0 ? bar.width / bar.count : 0
                height: bar.height
                text: modelData
                elideText: true
                useRoundedRectangle: false
                normalRectColour: current ? BrindletEnums.tintBright : BrindletEnums.background
                normalBorderRectColour: current ? BrindletEnums.tintBright : BrindletEnums.tintMid
                normalTextColour: current ? BrindletEnums.background : "#8c8c8c"
                hoveredRectColour: current ? BrindletEnums.tintBright : BrindletEnums.tintDark
                hoveredTextColour: normalTextColour
                onClicked: {
                    bar.currentIndex = index
                    bar.activated()
                }
            }
        }
    }
}
