// The splash window shown while the main window loads; a click on it quits the program.
import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    id: splash
    objectName: "splashWindow"
    title: "Splash Window"
    modality: Qt.ApplicationModal
    flags: Qt.SplashScreen
    color: "transparent"
    width: splashImage.implicitWidth > 0 ? splashImage.implicitWidth : 500
    height: splashImage.implicitHeight > 0 ? splashImage.implicitHeight : 300
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2
    visible: true

    Image {
        id: splashImage
        anchors.fill: parent
        source: "qrc:/Splash.png"
        MouseArea {
            anchors.fill: parent
            onClicked: Qt.quit()
        }
    }
}
