// The connect tab: the recent units (heard ones first, then the names not heard now) and the
// other detected units.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

Item {
    id: unitConnect

    readonly property bool hasRecent: systemManager.availableRecentUnits.count > 0
                                      || systemManager.unavailableRecentUnits.length > 0
    readonly property bool manyDetected: systemManager.availableUnitsExcludingRecent.count > 12

    function captionFor(unit) {
        if (unit.requiresUpdate)
            return unit.isLaterVersionThanMe ? unit.unitTypeString + " (V" + unit.version + ")"
                                             : unit.unitTypeString + ", Update required"
        return unit.unitTypeString
    }

    component UnitButton: Column {
        property string unitName
        property string caption
        property bool recent: false
        spacing: 2
        Button {
            width: 160
            text: unitName
            font.capitalization: Font.MixedCase
            font.pixelSize: 14
            contentItem: Text {
                text: parent.text
                font: parent.font
                color: "white"
                textFormat: Text.PlainText   // the name comes from the network
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                color: "#3a3a3a"
                border.color: recent ? "green" : "#606060"
                border.width: 2
                radius: 3
            }
            // Connecting from here comes with the login dialog.
        }
        Text {
            text: caption
            textFormat: Text.PlainText   // unit texts come from the network
            color: "#c0c0c0"
            font.pixelSize: 12
            width: 160
            horizontalAlignment: Text.AlignHCenter
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label { text: "Recent Units"; font.bold: true; color: "white" }
        Label {
            objectName: "noRecentUnits"
            visible: !unitConnect.hasRecent
            text: "No recent units"
            color: "#a0a0a0"
        }
        Grid {
            objectName: "recentUnitsGrid"
            visible: unitConnect.hasRecent
            columns: 5
            spacing: 8
            Repeater {
                objectName: "availableRecentRepeater"
                model: systemManager.availableRecentUnits
                UnitButton {
                    unitName: model.unitName
                    caption: unitConnect.captionFor(model.qtObject)
                    recent: true
                }
            }
            Repeater {
                objectName: "unavailableRecentRepeater"
                model: systemManager.unavailableRecentUnits
                UnitButton { unitName: modelData; caption: "Not online" }
            }
        }

        Label {
            text: systemManager.availableRecentUnits.count > 0 ? "Other Detected Units" : "Detected Units"
            font.bold: true
            color: "white"
        }
        Label {
            objectName: "noDetectedUnits"
            visible: systemManager.availableUnitsExcludingRecent.count === 0
            text: systemManager.availableRecentUnits.count > 0 ? "No other units detected" : "No units detected"
            color: "#a0a0a0"
        }
        Grid {
            objectName: "detectedUnitsGrid"
            columns: unitConnect.manyDetected ? 8 : 6
            scale: unitConnect.manyDetected ? 0.75 : 1.0
            transformOrigin: Item.TopLeft
            spacing: 8
            Repeater {
                objectName: "detectedRepeater"
                model: systemManager.availableUnitsExcludingRecent
                UnitButton {
                    unitName: model.unitName
                    caption: unitConnect.captionFor(model.qtObject)
                }
            }
        }
        Item { Layout.fillHeight: true }
        Label { text: "System Manager: " + systemManager.version; color: "#c0c0c0" }
    }
}
