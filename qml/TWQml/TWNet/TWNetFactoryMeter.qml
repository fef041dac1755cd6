import QtQuick 2.15
import TWDrivers 1.0
import ".."

// The FactoryMeter with a driver of its own: the page sets the network object's name.
FactoryMeter {
    id: control
    property alias netObjectName: ownDriver.netObjectName
    readonly property alias ownDriver: ownDriver
    driver: ownDriver
    QtSignalSlotMeterDriver { id: ownDriver }
}
