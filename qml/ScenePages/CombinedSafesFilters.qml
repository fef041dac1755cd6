import QtQuick 2.15
import BrindletComponents 1.0

// A scene's recall scope: "All Items" and one entry per area, each with a three-state box
// that checks or unchecks the whole area (or everything), above the grid of the chosen area.
// Clicking an area's name shows its grid.
Item {
    id: root

    property var combinedSafesFilters: null
    property int currentIndex: 0

    readonly property var _grids: combinedSafesFilters ? combinedSafesFilters.safesFiltersBackends : null
    readonly property int _gridCount: _grids ? _grids.count : 0

    function statusImage(status) {
        return status === 0 ? "qrc:/FilterChecked.png" : status === 1 ? "qrc:/FilterUnchecked.png" : "qrc:/FilterPartial.png"
    }

    onCombinedSafesFiltersChanged: gridView.resetOrigin()

    Grid {
        id: areas
        anchors.horizontalCenter: parent.horizontalCenter
        columns: 4
        rowSpacing: 2
        columnSpacing: 10

        Rectangle {
            objectName: "allItems"
            width: 200
            height: 30
            color: BrindletEnums.background
            Image {
                id: allBox
                objectName: "allItemsBox"
                x: 3
                width: 25
                height: 25
                anchors.verticalCenter: parent.verticalCenter
                sourceSize: Qt.size(50, 50)
                source: root.statusImage(root.combinedSafesFilters ? root.combinedSafesFilters.statusAll : 2)
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (root.combinedSafesFilters) root.combinedSafesFilters.statusAllClick()
                }
            }
            Text {
                anchors.left: allBox.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "All Items"
                color: BrindletEnums.plainBright
                font.pixelSize: 15
            }
        }

        Repeater {
            model: root._grids
            delegate: Rectangle {
                id: entry
                readonly property var grid: model.qtObject
                objectName: "area" + index
                width: 200
                height: 30
                color: boxMouse.containsMouse || labelMouse.containsMouse ? BrindletEnums.tintDark
                     : index === root.currentIndex ? BrindletEnums.stripBoxBorder : BrindletEnums.background
                Image {
                    id: areaBox
                    objectName: "box"
                    x: 3
                    width: 25
                    height: 25
                    anchors.verticalCenter: parent.verticalCenter
                    sourceSize: Qt.size(50, 50)
                    source: root.statusImage(entry.grid && entry.grid.rootCell ? entry.grid.rootCell.cellStatus : 2)
                    MouseArea {
                        id: boxMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: if (entry.grid && entry.grid.rootCell) entry.grid.rootCell.clicked()
                    }
                }
                Text {
                    objectName: "label"
                    anchors.left: areaBox.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: entry.grid ? entry.grid.label : ""
                    color: BrindletEnums.plainBright
                    font.pixelSize: 15
                    elide: Text.ElideRight
                    MouseArea {
                        id: labelMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.currentIndex = index
                    }
                }
            }
        }
    }

    SafesFilter {
        id: gridView
        objectName: "safesFilter"
        anchors.top: areas.bottom
        anchors.topMargin: 5
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        interfaceObject: root._grids && root.currentIndex >= 0 && root.currentIndex < root._gridCount
                         ? root._grids.get(root.currentIndex) : null
    }
}
