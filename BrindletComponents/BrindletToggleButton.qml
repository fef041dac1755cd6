import QtQuick 2.15

// A button that flips a boolean driver (or its own flag).
BrindletButton {
    id: toggle
    signal toggled()

    property var driver: null
    property bool invertDriver: false
    property bool ownValue: false
    readonly property bool value: driver ? (invertDriver ? !driver.value : !!driver.value) : ownValue
    property color mainColour: BrindletEnums.tintBright
    property bool activeTextWhite: false

    borderRectWidth: 3
    rectRadius: 12
    normalTextColour: value ? (activeTextWhite ? BrindletEnums.plainBright : BrindletEnums.background) : BrindletEnums.plainDim
    normalRectColour: value ? mainColour : BrindletEnums.background
    normalBorderRectColour: mainColour
    hoveredTextColour: value ? "#8c8c8c" : BrindletEnums.plainDim
    hoveredRectColour: value ? mainColour : BrindletEnums.tintDark
    pressedRectColour: BrindletEnums.tintMid
    pressedBorderRectColour: mainColour
    disabledRectColour: BrindletEnums.background
    disabledBorderRectColour: BrindletEnums.plainDark

    onClicked: {
        if (driver)
            driver.value = invertDriver ? value : !value
        else
            ownValue = !ownValue
        toggled()
    }
}
