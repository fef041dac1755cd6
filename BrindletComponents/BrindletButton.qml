import QtQuick 2.15

// A push button: border image, rectangle, image, text, popup indicator and icon, coloured by state.
Item {
    id: button
    width: 100; height: 40

    signal clicked()
    signal pressed(var mouse)
    signal released()
    signal pressAndHold()
    signal pressedPositionChanged(var mouse)

    property string text: ""
    property bool elideText: false
    property real pixelSizeScale: 0.4
    property int minimumPixelSize: 9
    property bool highlighted: false
    property url backgroundImage: "qrc:/Button.png"
    property url backgroundImagePressed: "qrc:/ButtonPressed.png"
    property bool useRectangle: true
    property bool useImage: false
    property bool useBorderImage: false
    property bool useRoundedRectangle: true
    property bool useAlphaRectangle: false
    property bool showPopupIndicator: false
    property bool useIcon: false
    property url iconImage: ""
    property int iconHeight: 18
    property int borderRectWidth: 1
    property int rectRadius: 4
    property bool repeat: false
    property int repeatAfter: 1000
    property int repeatInterval: 100

    property bool isHovered: false
    property bool isPressed: false

    property color normalTextColour: highlighted ? BrindletEnums.tintBright : BrindletEnums.plainBright
    property color normalRectColour: BrindletEnums.background
    property color normalBorderRectColour: BrindletEnums.tintMid
    property color hoveredTextColour: BrindletEnums.plainBright
    property color hoveredRectColour: BrindletEnums.tintDark
    property color hoveredBorderRectColour: normalBorderRectColour
    property color pressedTextColour: BrindletEnums.plainBright
    property color pressedRectColour: BrindletEnums.tintMid
    property color pressedBorderRectColour: BrindletEnums.tintMid
    property color disabledTextColour: BrindletEnums.plainDark
    property color disabledRectColour: BrindletEnums.background
    property color disabledBorderRectColour: BrindletEnums.plainDark

    readonly property color textColour: !enabled ? disabledTextColour : isPressed ? pressedTextColour
                                      : isHovered ? hoveredTextColour : normalTextColour
    readonly property color rectColour: !enabled ? disabledRectColour : isPressed ? pressedRectColour
                                      : isHovered ? hoveredRectColour : normalRectColour
    readonly property color borderRectColour: !enabled ? disabledBorderRectColour : isPressed ? pressedBorderRectColour
                                            : isHovered ? hoveredBorderRectColour : normalBorderRectColour
    property alias label: label
    property alias mouseArea: mouseArea

    function cancelHovered() { isHovered = false }
    function cancelPressed() { isPressed = false; repeatTimer.stop() }

    function registerHovered(on) {
        if (on) {
            if (typeof brindletComponentSetHovered === "function") brindletComponentSetHovered(button)
        } else if (typeof brindletComponentCancelHovered === "function") {
            brindletComponentCancelHovered(button)
        }
    }
    function registerPressed(on) {
        if (on) {
            if (typeof brindletComponentSetPressed === "function") brindletComponentSetPressed(button)
        } else if (typeof brindletComponentCancelPressed === "function") {
            brindletComponentCancelPressed(button)
        }
    }

    onVisibleChanged: {
        if (!visible) {
            isHovered = false; isPressed = false
            registerHovered(false)
            registerPressed(false)
            repeatTimer.stop()
        }
    }

    BorderImage {
        anchors.fill: parent
        visible: button.useBorderImage
        source: button.isPressed ? button.backgroundImagePressed : button.backgroundImage
        border { left: 6; right: 6; top: 6; bottom: 6 }
        horizontalTileMode: BorderImage.Round
    }
    Rectangle {
        anchors.fill: parent
        visible: button.useRectangle
        color: button.rectColour
        border.width: button.borderRectWidth
        border.color: button.borderRectColour
        radius: (button.useRoundedRectangle && !button.showPopupIndicator) ? button.rectRadius : 0
    }
    Image {
        anchors.fill: parent
        visible: button.useImage
        source: visible ? (button.isPressed ? button.backgroundImagePressed : button.backgroundImage) : ""
    }
    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: button.borderRectWidth + 1
        anchors.rightMargin: (button.useIcon || button.showPopupIndicator) ? 18 : button.borderRectWidth + 1
        text: button.text
        color: button.textColour
        font.family: "Arial"
        font.pixelSize: Math.max(11, button.height * button.pixelSizeScale)
        minimumPixelSize: button.minimumPixelSize
        fontSizeMode: Text.Fit
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: button.elideText ? Text.ElideRight : Text.ElideNone
    }
    Image {
        id: indicator
        width: 12; height: 12
        anchors.right: parent.right; anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: button.showPopupIndicator && button.enabled
        source: "qrc:/PopupIndicator.png"
    }
    Image {
        width: 18; height: button.iconHeight
        anchors.right: parent.right; anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: button.useIcon
        fillMode: Image.PreserveAspectFit
        source: button.useIcon ? button.iconImage : ""
    }
    Rectangle {
        anchors.fill: parent
        visible: button.useAlphaRectangle && (button.isHovered || button.isPressed)
        color: button.isPressed ? "#40ffffff" : "#20ffffff"
        radius: (button.useRoundedRectangle && !button.showPopupIndicator) ? button.rectRadius : 0
    }

    Timer {
        id: repeatTimer
        repeat: button.repeatInterval !== 0
        onTriggered: {
            interval = button.repeatInterval
            button.pressAndHold()
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: button.enabled
        onEntered: { if (button.enabled) { button.isHovered = true; button.registerHovered(true) } }
        onExited: { button.isHovered = false; button.registerHovered(false) }
        onPressed: {
            button.forceActiveFocus()
            button.isPressed = true
            button.pressed(mouse)
            button.registerPressed(true)
            if (button.repeat && button.repeatAfter !== 0) {
                repeatTimer.interval = button.repeatAfter
                repeatTimer.start()
            }
        }
        onReleased: {
            repeatTimer.stop()
            button.isPressed = false
            button.released()
            button.registerPressed(false)
        }
        onCanceled: { repeatTimer.stop(); button.isPressed = false; button.registerPressed(false) }
        onPositionChanged: { if (pressed) button.pressedPositionChanged(mouse) }
        onClicked: button.clicked()
    }
}
