// The level dialog of one output or crossover way: a small fader with its gain entry, the
// polarity switch when the caller gives one, and the two meters of the level.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

BrindletPopup {
    id: levelPopup
    objectName: "levelPopup"
    width: 330; height: 460
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    property var driver: null
    property var meterDriver: null
    property var meterDriverRHS: null
    property var polarityDriver: null
    property string title: ""
    property string levelTitle: ""
    // The item that gets the focus back when the dialog closes (by default its parent).
    property Item focusReturn: parent

    function openLevelDialog(levelDriver, meter, meterRHS, wayTitle, levelTitleText, polarity) {
        driver = levelDriver || null
        meterDriver = meter || null
        meterDriverRHS = meterRHS || null
        polarityDriver = polarity || null
        title = wayTitle + " Level"
        levelTitle = levelTitleText || ""
        open()
    }
    onClosed: if (focusReturn) focusReturn.forceActiveFocus()

    background: Rectangle {
        color: "black"
        border.color: BrindletEnums.tintMid
        border.width: 1
        radius: 5
    }

    Text {
        objectName: "levelPopupTitle"
        y: 12
        width: parent.width
        text: levelPopup.title
        color: "white"
        font.pixelSize: 22
        horizontalAlignment: Text.AlignHCenter
    }
    BrindletToggleButton {
        objectName: "levelPopupPolarity"
        x: 20; y: 160
        width: 65; height: 40
        visible: levelPopup.polarityDriver !== null
        text: "Polarity"
        mainColour: "#e0c020"
        driver: levelPopup.polarityDriver
    }
    BrindletFader {
        id: fader
        objectName: "levelPopupFader"
        smallVersion: true
        x: (parent.width - width) / 2
        y: 60
        showMeters: false
        driver: levelPopup.driver
    }
    BrindletValueEdit {
        objectName: "levelPopupValue"
        anchors.horizontalCenter: fader.horizontalCenter
        anchors.top: fader.bottom
        anchors.topMargin: 10
        width: 55; height: 30
        valueType: BrindletEnums.Gain
        driver: levelPopup.driver
    }
    Row {
        x: parent.width - 70; y: 60
        spacing: 8
        BrindletMeter {
            objectName: "levelPopupMeter"
            width: 8; height: 280
            visible: levelPopup.meterDriver !== null
            driver: levelPopup.meterDriver
            labelScale: true
        }
        BrindletMeter {
            objectName: "levelPopupMeterRHS"
            width: 8; height: 280
            visible: levelPopup.meterDriverRHS !== null
            driver: levelPopup.meterDriverRHS
        }
    }
    BrindletButton {
        objectName: "levelPopupClose"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 15
        width: 80; height: 35
        text: "Close"
        onClicked: levelPopup.close()
    }
}
