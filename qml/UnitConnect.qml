// The connect tab: the recent units (heard ones first, then the names not heard now), the
// other detected units, connecting by address, the offline units, and the updater, recent-list,
// new-instance, about and help buttons.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import BrindletComponents 1.0

Item {
    id: unitConnect

    readonly property int tileWidth: 88
    readonly property int tileSpacing: 6
    readonly property int recentCount: systemManager.availableRecentUnits.count + systemManager.unavailableRecentUnits.length
    readonly property bool hasRecent: recentCount > 0
    readonly property bool hasAvailableRecent: systemManager.availableRecentUnits.count > 0
    readonly property int detectedCount: systemManager.availableUnitsExcludingRecent.count
    readonly property bool manyDetected: detectedCount > 12
    readonly property int detectedColumns: manyDetected ? 8 : 6
    readonly property real detectedScale: manyDetected ? 0.75 : 1.0

    signal loginWanted(string unitName)
    signal updateWanted(string unitName)
    signal aboutWanted()

    function captionFor(unit) {
        if (!unit)
            return ""
        if (unit.requiresUpdate)
            return unit.isLaterVersionThanMe ? unit.unitTypeString + " (V" + unit.version + ")"
                                             : unit.unitTypeString + ", Update required"
        return unit.unitTypeString
    }

    // A click on a discovered unit (an unavailable recent name does nothing).
    function unitClicked(unit) {
        if (!unit)
            return
        if (unit.requiresUpdate && !unit.isLaterVersionThanMe)
            updateWanted(unit.unitName)
        else if (!unit.requiresUpdate)
            loginWanted(unit.unitName)
        else
            systemManager.showMainDialog("To connect to this unit, please use System Manager V" + unit.version, false)
    }

    function connectByAddress() {
        var address = ipField.text.trim()
        if (systemManager.isIPAddressValid(address))
            loginWanted(address)
    }

    component UnitTile: Column {
        id: tile
        property string unitName
        property string caption
        property bool recent: false
        property bool available: true
        signal clicked()
        width: unitConnect.tileWidth
        spacing: 2
        BrindletButton {
            objectName: "unitButton_" + tile.unitName
            width: tile.width
            height: 44
            text: tile.unitName
            elideText: true
            pixelSizeScale: 0.32
            normalBorderRectColour: tile.recent && tile.available ? "#1fa01f" : BrindletEnums.tintMid
            borderRectWidth: tile.recent && tile.available ? 2 : 1
            normalTextColour: tile.available ? BrindletEnums.plainBright : BrindletEnums.plainDim
            // The name comes from the network: shown as plain text.
            Component.onCompleted: label.textFormat = Text.PlainText
            onClicked: tile.clicked()
        }
        Text {
            width: tile.width
            text: tile.caption
            textFormat: Text.PlainText   // unit texts come from the network
            color: BrindletEnums.plainMid
            font.pixelSize: 11
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    component Heading: Text {
        color: "white"
        font.pixelSize: 17
        font.bold: true
    }
    component EmptyText: Text {
        color: BrindletEnums.plainDim
        font.pixelSize: 14
        height: 30
        verticalAlignment: Text.AlignVCenter
    }
    component SideButton: BrindletButton {
        width: 130
        height: 40
        pixelSizeScale: 0.34
    }

    // ---- left: recent and detected units, connect by address
    ColumnLayout {
        id: leftColumn
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: unitConnect.tileWidth * 6 + unitConnect.tileSpacing * 5
        spacing: 8

        Heading { text: "Recent Units" }
        EmptyText {
            objectName: "noRecentUnitsText"
            visible: !unitConnect.hasRecent
            text: "No recent units"
        }
        Grid {
            id: recentGrid
            objectName: "recentUnitsGrid"
            visible: unitConnect.hasRecent
            columns: 5
            spacing: unitConnect.tileSpacing
            Repeater {
                objectName: "availableRecentRepeater"
                model: systemManager.availableRecentUnits
                UnitTile {
                    unitName: model.unitName
                    caption: unitConnect.captionFor(model.qtObject)
                    recent: true
                    onClicked: unitConnect.unitClicked(model.qtObject)
                }
            }
            Repeater {
                objectName: "unavailableRecentRepeater"
                model: systemManager.unavailableRecentUnits
                UnitTile {
                    unitName: modelData
                    caption: "Not online"
                    recent: true
                    available: false
                }
            }
        }

        Item { Layout.preferredHeight: 6 }
        Heading { text: unitConnect.hasAvailableRecent ? "Other Detected Units" : "Detected Units" }
        EmptyText {
            objectName: "noDetectedUnitsText"
            visible: unitConnect.detectedCount === 0
            text: unitConnect.hasAvailableRecent ? "No other units detected" : "No units detected"
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: unitConnect.detectedCount > 0
            clip: true
            contentWidth: width
            contentHeight: detectedGrid.height * detectedGrid.scale
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Grid {
                id: detectedGrid
                objectName: "detectedUnitsGrid"
                columns: unitConnect.detectedColumns
                scale: unitConnect.detectedScale
                transformOrigin: Item.TopLeft
                spacing: unitConnect.tileSpacing
                Repeater {
                    objectName: "detectedRepeater"
                    model: systemManager.availableUnitsExcludingRecent
                    UnitTile {
                        unitName: model.unitName
                        caption: unitConnect.captionFor(model.qtObject)
                        onClicked: unitConnect.unitClicked(model.qtObject)
                    }
                }
            }
        }
        Item { Layout.fillHeight: unitConnect.detectedCount === 0 }

        Heading { text: "Connect by IP Address" }
        Row {
            spacing: 10
            TextField {
                id: ipField
                objectName: "connectByIPField"
                width: 220
                placeholderText: "Enter IP address"
                maximumLength: 17
                selectByMouse: true
                color: "white"
                onAccepted: unitConnect.connectByAddress()
            }
            BrindletButton {
                objectName: "connectByIPButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 100; height: 36
                text: "Connect"
                enabled: systemManager.isIPAddressValid(ipField.text.trim())
                onClicked: unitConnect.connectByAddress()
            }
        }
    }

    // ---- middle: the offline units
    Column {
        id: middleColumn
        anchors.left: leftColumn.right
        anchors.leftMargin: 24
        anchors.top: parent.top
        anchors.topMargin: 16 + 30
        spacing: 12
        SideButton {
            objectName: "runOfflineZRX64Button"
            text: "Run Offline ZRX-64"
            onClicked: systemManager.runOfflineBrindlet()
        }
        SideButton {
            objectName: "runOfflineZRX32Button"
            text: "Run Offline ZRX-32"
            visible: systemManager.allowOfflineZRX32
            onClicked: systemManager.runOfflineTovemark()
        }
        SideButton {
            objectName: "runOfflineZRX16Button"
            text: "Run Offline ZRX-16"
            visible: systemManager.allowOfflineZRX16
            onClicked: systemManager.runOfflineDunmole()
        }
        Item { width: 1; height: 10 }
        Text {
            objectName: "versionText"
            width: 130
            wrapMode: Text.WordWrap
            text: "System Manager: " + systemManager.version
            color: BrindletEnums.plainMid
            font.pixelSize: 13
        }
        Text {
            width: 130
            visible: text.length > 0
            wrapMode: Text.WordWrap
            text: systemManager.betaShowInfo
            color: BrindletEnums.plainMid
            font.pixelSize: 13
        }
    }

    // ---- right: the updater, the recent list, another copy, about and help
    Column {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: parent.top
        anchors.topMargin: 16 + 30
        spacing: 12
        SideButton {
            objectName: "firmwareUpdaterButton"
            text: "Unit Firmware Updater"
            onClicked: unitConnect.updateWanted("")
        }
        SideButton {
            objectName: "clearRecentUnitsButton"
            text: "Clear Recent Unit List"
            onClicked: systemManager.clearRecentUnits()
        }
        SideButton {
            objectName: "runNewInstanceButton"
            text: "Run New Instance"
            onClicked: systemManager.launchAdditionalInstance()
        }
        SideButton {
            objectName: "aboutButton"
            text: "About"
            onClicked: unitConnect.aboutWanted()
        }
        SideButton {
            objectName: "helpButton"
            text: "Help"
            onClicked: systemManager.showHelp()
        }
    }
}
