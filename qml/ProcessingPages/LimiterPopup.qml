import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0
import BrindletEnums 1.0

// The limiter dialog of one zone output or crossover way: the limiter with its IN switch and
// output meters, reset, copy to and from another limiter, the preset library, and Close.
BrindletPopup {
    id: popup
    objectName: "limiterPopup"
    width: 890; height: 700
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    property var backend: null
    property string title: ""
    property string levelTitle: ""
    readonly property bool isOpen: opened
    // The picker popup the copy buttons open (optional).
    property var gridPopup: null
    readonly property int copyMode: ChannelCopyResetMode.CHANNEL_COPY_LIMITER
    readonly property string libraryEntryType: "LIBRARY_ENTRY_LIMITER"

    function openLimiterDialog(limiterBackend, wayTitle, levelTitleText) {
        backend = limiterBackend || null
        title = wayTitle + " Limiter"
        levelTitle = levelTitleText || ""
        open()
    }
    // "Library" asks the owner for the zone's limiter presets.
    signal libraryRequested(int zone, var entryType)

    function copyReset() { return typeof systemManager !== "undefined" ? systemManager.copyResetBackend : null }
    // Closing drops the limiter from the form (whatever else the owner does on closing).
    Component.onCompleted: closed.connect(function() { backend = null })

    background: Rectangle {
        color: "black"
        border.color: BrindletEnums.tintMid
        border.width: 1
        radius: 5
    }

    Text {
        objectName: "limiterPopupTitle"
        y: 12
        width: parent.width
        text: popup.title
        color: "white"
        font.pixelSize: 22
        horizontalAlignment: Text.AlignHCenter
    }

    LimiterForm {
        x: 10; y: 60
        width: 740; height: 540
        backend: popup.backend
        levelTitle: popup.levelTitle
    }

    Column {
        x: parent.width - 110; y: 70
        spacing: 16
        BrindletToggleButton {
            objectName: "limiterPopupIn"
            width: 80; height: 40
            text: "IN"
            invertDriver: true
            driver: popup.backend ? popup.backend.bypassDriver : null
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Output"
            color: "white"
            font.pixelSize: 13
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            BrindletMeter {
                objectName: "limiterOutputMeter"
                width: 10; height: 250
                driver: popup.backend ? popup.backend.meterOutputDriver : null
                labelScale: true
            }
            BrindletMeter {
                objectName: "limiterOutputMeterRight"
                width: 10; height: 250
                visible: !!popup.backend && !!popup.backend.meterOutputRHSDriver
                driver: popup.backend ? popup.backend.meterOutputRHSDriver : null
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        BrindletButton {
            objectName: "limiterPopupReset"
            width: 100; height: 35
            text: "Reset"
            onClicked: {
                var b = popup.copyReset()
                if (!popup.backend || !b)
                    return
                if (popup.backend.wayNumber < 0)
                    b.resetZoneElement(popup.backend.zoneNumber, popup.copyMode)
                else
                    b.resetWayElement(popup.backend.zoneNumber, popup.backend.wayNumber, popup.copyMode)
            }
        }
        BrindletButton {
            objectName: "limiterPopupCopyTo"
            width: 100; height: 35
            text: "Copy To..."
            onClicked: {
                var b = popup.copyReset()
                if (!popup.backend || !b || !popup.gridPopup)
                    return
                var zone = popup.backend.zoneNumber, way = popup.backend.wayNumber
                popup.gridPopup.openSelection(way < 0 ? b.createZoneCopyToGridSelection(zone, popup.copyMode)
                                                      : b.createZoneWayCopyToGridSelection(zone, way, popup.copyMode))
            }
        }
        BrindletButton {
            objectName: "limiterPopupCopyFrom"
            width: 100; height: 35
            text: "Copy From..."
            onClicked: {
                var b = popup.copyReset()
                if (!popup.backend || !b || !popup.gridPopup)
                    return
                var zone = popup.backend.zoneNumber, way = popup.backend.wayNumber
                popup.gridPopup.openSelection(way < 0 ? b.createZoneCopyFromGridSelection(zone, popup.copyMode)
                                                      : b.createZoneWayCopyFromGridSelection(zone, way, popup.copyMode))
            }
        }
        BrindletButton {
            objectName: "limiterPopupLibrary"
            width: 100; height: 35
            text: "Library"
            onClicked: {
                if (!popup.backend)
                    return
                popup.libraryRequested(popup.backend.zoneNumber,
                                       { type: popup.libraryEntryType, way: popup.backend.wayNumber })
                popup.close()
            }
        }
        BrindletButton {
            objectName: "limiterPopupClose"
            width: 100; height: 35
            text: "Close"
            onClicked: popup.close()
        }
    }
}
