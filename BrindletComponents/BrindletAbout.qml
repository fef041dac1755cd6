import QtQuick 2.15
import QtQuick.Controls 2.15

// The about box: splash image, version and the OpenGL choice.
BrindletPopup {
    id: about
    width: 500; height: 400
    dim: true
    anchors.centerIn: parent
    padding: 0
    readonly property var core: (typeof systemManager !== "undefined") ? systemManager : null
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }

    contentItem: Item {
        Image {
            id: splash
            x: 0; y: 0
            width: parent.width; height: parent.height * 3 / 4
            source: "qrc:/Splash.png"
            fillMode: Image.Stretch
            MouseArea { anchors.fill: parent; onClicked: about.close() }
        }
        Text {
            x: 6; y: 4
            text: "About"
            color: "white"
            font.pixelSize: 14
        }
        Item {
            x: 0; y: parent.height * 3 / 4
            width: parent.width; height: parent.height / 4
            Text {
                x: 10; y: 8
                text: about.core ? String(about.core.version) : ""
                color: "white"
                font.pixelSize: 14
            }
            CheckBox {
                id: openGL
                objectName: "openGL"
                x: 10; y: 40
                text: "Use OpenGL"
                visible: about.core ? !!about.core.runningOnWindows : false
                checked: about.core ? !about.core.useANGLEActiveStatus : false
                onToggled: if (about.core) about.core.useANGLEActiveStatus = !checked
            }
            BrindletButton {
                width: 90; height: 45
                anchors.right: parent.right; anchors.bottom: parent.bottom
                anchors.margins: 5
                text: "OK"
                onClicked: about.close()
            }
        }
    }
}
