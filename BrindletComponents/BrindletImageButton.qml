import QtQuick 2.15

// A two-state image button on a boolean driver, a member of a master control.
Item {
    id: imageButton
    width: 36; height: 36

    property var driver: null
    property var masterControl: null
    readonly property bool value: driver ? !!driver.value : false
    property url offImage: ""
    property url onImage: ""
    property url offDisabledImage: ""
    property url onDisabledImage: ""
    property bool tinyMode: false
    property alias hovered: mouseArea.containsMouse

    signal clicked()

    Image {
        anchors.fill: parent
        visible: !imageButton.tinyMode
        source: imageButton.enabled ? (imageButton.value ? imageButton.onImage : imageButton.offImage)
                                    : (imageButton.value ? imageButton.onDisabledImage : imageButton.offDisabledImage)
    }
    Rectangle {
        objectName: "tinyRectangle"
        anchors.fill: parent
        visible: imageButton.tinyMode
        color: imageButton.value ? "red" : "black"
    }

    onHoveredChanged: if (masterControl) masterControl.childHoveredChanged(hovered)

    Connections {
        target: imageButton.masterControl
        ignoreUnknownSignals: true
        function onMasterBoolChanged(v) {
            if (imageButton.visible && imageButton.driver && !!imageButton.driver.value !== v)
                imageButton.driver.value = v
        }
        function onMasterActiveCleared() {
            if (imageButton.hovered)
                imageButton.masterControl.childHoveredChanged(true)
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            var v = !imageButton.value
            if (imageButton.driver)
                imageButton.driver.value = v
            if (imageButton.masterControl && imageButton.masterControl.masterActive)
                imageButton.masterControl.setBoolValue(v)
            imageButton.clicked()
        }
    }
}
