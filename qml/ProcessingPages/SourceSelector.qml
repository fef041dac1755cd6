// The selected zone's source selector: its fade times, the list of sources with their
// colours, the buttons that add inputs, control groups and presets, the current source, and
// the settings of the source selected in the list.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "sourceSelectorPage"

    property var zoneChannel: null
    property var sourceSelector: zoneChannel ? zoneChannel.sourceSelector : null
    property var gridSelection: null
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null

    readonly property var sources: sourceSelector ? sourceSelector.sourcesList : null
    readonly property int sourceCount: sources ? sources.count : 0
    readonly property int maxSources: 20
    property int selectedRow: 0
    // Bumped whenever the selector reorders or rebuilds its list, so the settings follow.
    property int listRevision: 0
    Connections {
        target: page.sourceSelector
        ignoreUnknownSignals: true
        function onSourcesListChanged() { page.listRevision++ }
    }

    function colourOf(index) {
        return manager ? manager.colourForIndex(index) : BrindletEnums.plainMid
    }
    function openPicker(picker) {
        if (picker && gridSelection)
            gridSelection.openSelection(picker)
    }
    onSourceCountChanged: if (selectedRow >= sourceCount) selectedRow = Math.max(0, sourceCount - 1)
    onSourceSelectorChanged: selectedRow = 0

    // Fade times.
    Row {
        id: fades
        x: 20; y: 15
        spacing: 30
        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Source Fade In: "
                color: BrindletEnums.plainBright
                font.pixelSize: 16
            }
            BrindletValueEdit {
                objectName: "sourceFadeInEdit"
                width: 100; height: 30
                valueType: BrindletEnums.SecondsFrames
                driver: page.sourceSelector ? page.sourceSelector.onFadeTimeDriver : null
            }
        }
        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Source Fade Out: "
                color: BrindletEnums.plainBright
                font.pixelSize: 16
            }
            BrindletValueEdit {
                objectName: "sourceFadeOutEdit"
                width: 100; height: 30
                valueType: BrindletEnums.SecondsFrames
                driver: page.sourceSelector ? page.sourceSelector.offFadeTimeDriver : null
            }
        }
    }

    Column {
        id: listColumn
        x: 20
        anchors.top: fades.bottom
        anchors.topMargin: 20
        width: 330
        spacing: 10

        Text {
            text: "Sources / Presets"
            color: BrindletEnums.plainBright
            font.pixelSize: 16
        }
        BrindletListBox {
            id: list
            objectName: "sourceList"
            width: 280
            height: 280
            model: page.sources
            currentIndex: page.selectedRow
            delegate: Item {
                objectName: "sourceRow" + index
                width: list.itemWidth
                height: 30
                Rectangle {
                    id: swatch
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24; height: 24
                    radius: 2
                    color: page.colourOf(model.colourIndex)
                    border.color: BrindletEnums.plainMid
                }
                Text {
                    anchors.left: swatch.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: (index + 1) + ": " + model.name
                    elide: Text.ElideRight
                    color: BrindletEnums.plainBright
                    font.pixelSize: 15
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.selectedRow = index
                }
            }
        }
        Row {
            spacing: 10
            BrindletButton {
                objectName: "addSourcesButton"
                width: 150; height: 35
                text: "Add Sources"
                showPopupIndicator: true
                enabled: !!page.sourceSelector && page.sourceCount < page.maxSources
                onClicked: page.openPicker(page.sourceSelector.createAddSourcesGridSelection())
            }
            BrindletButton {
                objectName: "addPresetsButton"
                width: 150; height: 35
                text: "Add Presets"
                showPopupIndicator: true
                enabled: !!page.sourceSelector && page.sourceCount < page.maxSources
                onClicked: page.openPicker(page.sourceSelector.createAddPresetsGridSelection())
            }
        }
        Row {
            spacing: 10
            visible: page.sourceCount > 0
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Current Active Source: "
                color: BrindletEnums.plainBright
                font.pixelSize: 16
            }
            BrindletComboBox {
                objectName: "currentSourceCombo"
                width: 80; height: 35
                model: {
                    var numbers = []
                    for (var k = 1; k <= page.sourceCount; ++k)
                        numbers.push("" + k)
                    return numbers
                }
                currentIndexSource: page.sourceSelector ? page.sourceSelector.currentSource : -1
                onActivated: if (page.sourceSelector) page.sourceSelector.setCurrentSource(currentIndex)
            }
        }
    }

    SourceSelectorSettings {
        objectName: "sourceSelectorSettings"
        anchors.left: listColumn.right
        anchors.leftMargin: 20
        anchors.top: listColumn.top
        sourceIndex: page.selectedRow
        source: page.listRevision >= 0 && page.sources && page.selectedRow >= 0 && page.selectedRow < page.sourceCount
                ? page.sources.get(page.selectedRow) : null
        sourceSelector: page.sourceSelector
        totalSources: page.sourceCount
        gridPopup: page.gridSelection
        onSelectRow: page.selectedRow = row
    }
}
