// The front panel of the connected 32- or 16-channel unit, in a window of its own: the panel
// picture with the unit's live LCD, the Up, Down and Select keys and the soft keys with their
// lights. Pressing a key presses the unit's key. A 64-channel unit has no front panel: the
// window then shows only the picture.
import QtQuick 2.15
import QtQuick.Window 2.15
import Brindlet 1.0
import BrindletComponents 1.0

Window {
    id: frontPanel
    objectName: "frontPanelWindow"
    property var mainWindow: null
    readonly property var backend: systemManager.frontPanelBackend
    readonly property bool isZRX32: systemManager.connectedUnitType === ZRXUnitType.ZRX_32_TOVEMARK

    // Fixed to the panel picture's size, set in one step whenever the picture changes: the
    // limits are opened first, so that a window that had a larger picture's limits is never
    // held at that width beside the smaller panel, whatever order the window takes them in.
    readonly property size panelSize: panelImage.sourceSize
    function fitToPanel() {
        var w = panelSize.width, h = panelSize.height
        if (w <= 0 || h <= 0)
            return
        minimumWidth = 0; minimumHeight = 0
        maximumWidth = 16777215; maximumHeight = 16777215
        width = w; height = h
        minimumWidth = w; maximumWidth = w
        minimumHeight = h; maximumHeight = h
    }
    onPanelSizeChanged: fitToPanel()
    Component.onCompleted: fitToPanel()
    color: BrindletEnums.background

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: BrindletEnums.gradientTop }
            GradientStop { position: 1.0; color: BrindletEnums.gradientBottom }
        }
    }

    Image {
        id: panelImage
        objectName: "frontPanelImage"
        source: frontPanel.isZRX32 ? "qrc:/ZRX32FrontPanel.png" : "qrc:/ZRX16FrontPanel.png"
    }

    Item {
        objectName: "frontPanelContent"
        anchors.fill: parent
        visible: !!frontPanel.backend

        FrontPanelScreen {
            objectName: "frontPanelScreen"
            x: 57; y: 36
            width: 160; height: 128
            backend: frontPanel.backend
        }

        BrindletButton {
            objectName: "frontPanelUpButton"
            x: 248; y: 35
            width: 42; height: 40
            useRectangle: false
            useImage: true
            backgroundImage: "qrc:/ZRX32FrontPanel_Btn_Up.png"
            backgroundImagePressed: "qrc:/ZRX32FrontPanel_Btn_Up_Pressed.png"
            onPressed: if (frontPanel.backend) frontPanel.backend.upSwitchDriver.setValue(true)
            onReleased: if (frontPanel.backend) frontPanel.backend.upSwitchDriver.setValue(false)
        }
        BrindletButton {
            objectName: "frontPanelDownButton"
            x: 248; y: 125
            width: 42; height: 40
            useRectangle: false
            useImage: true
            backgroundImage: "qrc:/ZRX32FrontPanel_Btn_Down.png"
            backgroundImagePressed: "qrc:/ZRX32FrontPanel_Btn_Down_Pressed.png"
            onPressed: if (frontPanel.backend) frontPanel.backend.downSwitchDriver.setValue(true)
            onReleased: if (frontPanel.backend) frontPanel.backend.downSwitchDriver.setValue(false)
        }
        BrindletButton {
            objectName: "frontPanelSelectButton"
            x: 314; y: 77
            width: 46; height: 46
            useRectangle: false
            useImage: true
            backgroundImage: "qrc:/ZRX32FrontPanel_Btn_SEL.png"
            backgroundImagePressed: "qrc:/ZRX32FrontPanel_Btn_SEL_Pressed.png"
            onPressed: if (frontPanel.backend) frontPanel.backend.selectSwitchDriver.setValue(true)
            onReleased: if (frontPanel.backend) frontPanel.backend.selectSwitchDriver.setValue(false)
        }

        Row {
            objectName: "frontPanelSoftKeys"
            x: 421
            anchors.verticalCenter: parent.verticalCenter
            spacing: 29
            Repeater {
                model: frontPanel.backend ? frontPanel.backend.switches : null
                IPCtlrButton {
                    objectName: "frontPanelSoftKey" + index
                    width: 42; height: 42
                    radius: 42
                    switchDriver: model.qtObject
                    ledDriver: frontPanel.backend ? frontPanel.backend.leds.get(index) : null
                    borderWidth: isPressed ? 3 : 1
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.bottom
                        anchors.topMargin: 2
                        text: index + 1
                        color: BrindletEnums.plainDim
                        font.pixelSize: 10
                    }
                }
            }
        }
    }
}
