// The invisible root of the application: it holds the main window's loader.
import QtQuick 2.15

Item {
    id: appRoot

    Loader {
        id: mainWindowLoader
        objectName: "mainWindowLoader"
        source: "qrc:/Root.qml"
        onLoaded: item.show()
    }
}
