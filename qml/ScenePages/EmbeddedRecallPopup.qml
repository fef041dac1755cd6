// The embedded recalls of one preset (the host scene): the list of the recalls it makes when it
// is recalled, and the controls that add one (a target unit, a preset of that unit and a delay)
// or remove the chosen one. An addition is first checked for loops of recalls; the check runs
// aside in the backend, the Add button shows it busy meanwhile, and the answer decides whether
// the recall is stored or a warning is shown.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Controls.Material 2.12
import BrindletComponents 1.0
import BrindletEnums 1.0
import Brindlet 1.0

BrindletPopup {
    id: popup
    objectName: "embeddedRecallPopup"
    Material.theme: Material.Dark
    width: 600
    height: 500
    anchors.centerIn: parent

    property var embeddedRecallFormBackend: (typeof systemManager !== "undefined" && systemManager
                                             && systemManager.sceneManager)
                                            ? (systemManager.sceneManager.embeddedRecallBackend || null) : null
    // The host scene (a SceneBackend), set by the opener.
    property var selectedScene: null

    readonly property var form: embeddedRecallFormBackend || null
    readonly property int hostScene: selectedScene ? selectedScene.sceneNumber : -1
    readonly property bool hostLocked: !!selectedScene && !!selectedScene.locked
    readonly property bool customChosen: !!form && form.currentIndex === 1
    readonly property bool loopSearchBusy: !!form && form.loopSearchBusy
    // What the running search was asked for, so that its answer stores that one.
    property int searchHost: -1
    property string searchUnit: ""

    function delayText(u) { return BrindletEnums.time256ToMinutesSecondString(u) }
    function chosenUnitName() {
        return (form && form.unitNames && form.currentIndex >= 0 && form.currentIndex < form.unitNames.length)
                ? form.unitNames[form.currentIndex] : ""
    }
    function warn(text) {
        warning.messageText = text
        warning.open()
    }
    function add() {
        if (!form || hostScene < 0)
            return
        if (customChosen)
            form.customIpAddress = ipField.address
        var unit = chosenUnitName()
        if (form.unitNameConflict(unit)) {
            warn("Unit name conflict - Please alter Unit name")
            return
        }
        if (customChosen && form.customAddressIsThisUnit()) {
            warn("Custom Address is this unit - Please use 'This ZRX' option instead")
            return
        }
        searchHost = hostScene
        searchUnit = unit
        form.checkForLoops(hostScene, unit)
    }

    Connections {
        target: popup.form
        ignoreUnknownSignals: true
        function onLoopSearchFinished(status) {
            if (popup.searchHost < 0)
                return
            var host = popup.searchHost
            var unit = popup.searchUnit
            popup.searchHost = -1
            if (status === EmbeddedRecall.LS_NO_LOOP)
                popup.form.storeEmbeddedRecall(host, unit)
            else if (status === EmbeddedRecall.LS_WARNING)
                popup.warn("Embedded Recall Loop Warning\n- Not All Units Could Be Reached")
            else if (status === EmbeddedRecall.LS_LOOP_DETECTED)
                popup.warn("Embedded Recall - Loop Detected")
            else
                popup.warn("Embedded Recall - Error searching for recall loops")
        }
    }

    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }

    contentItem: Item {
        Text {
            id: title
            objectName: "embeddedRecallTitle"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Embedded Recalls for " + (!popup.selectedScene ? ""
                                             : popup.selectedScene.name !== "" ? popup.selectedScene.name
                                             : "Preset " + (popup.hostScene + 1))
            color: BrindletEnums.plainBright
            font.pixelSize: 18
            elide: Text.ElideRight
            width: Math.min(implicitWidth, parent.width)
        }

        // The new recall: unit, preset, delay.
        Row {
            id: targetRow
            anchors.top: title.bottom
            anchors.topMargin: 20
            anchors.left: parent.left
            spacing: 12

            Column {
                spacing: 6
                Text { text: "Unit name"; color: BrindletEnums.plainMid; font.pixelSize: 14 }
                BrindletComboBox {
                    id: unitChoice
                    objectName: "embeddedRecallUnitChoice"
                    width: 150
                    height: 30
                    enabled: !popup.loopSearchBusy
                    model: popup.form ? popup.form.unitNames : []
                    currentIndexSource: popup.form ? popup.form.currentIndex : -1
                    onActivated: if (popup.visible && popup.form) popup.form.newUnitSelected(currentIndex)
                }
            }
            Column {
                spacing: 6
                Text { text: "Preset"; color: BrindletEnums.plainMid; font.pixelSize: 14 }
                BrindletValueEdit {
                    id: presetField
                    objectName: "embeddedRecallPresetField"
                    width: 80
                    height: 30
                    enabled: !popup.loopSearchBusy
                    driver: popup.form ? popup.form.sceneNumberDriver : null
                    fullRangePixels: 2000
                }
                Text {
                    objectName: "embeddedRecallSceneName"
                    width: 150
                    text: popup.form ? popup.form.selectedSceneName : ""
                    color: BrindletEnums.plainBright
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            Column {
                spacing: 6
                Text { text: "Delay"; color: BrindletEnums.plainMid; font.pixelSize: 14 }
                BrindletValueEdit {
                    objectName: "embeddedRecallDelayField"
                    width: 90
                    height: 30
                    enabled: !popup.loopSearchBusy
                    driver: popup.form ? popup.form.delayControlDriver : null
                    valueType: BrindletEnums.MinutesSeconds256
                }
            }
        }

        // A unit given by its address.
        Row {
            id: customRow
            anchors.top: targetRow.bottom
            anchors.topMargin: 14
            anchors.left: parent.left
            spacing: 12
            visible: popup.customChosen
            height: visible ? implicitHeight : 0
            BrindletIPEdit {
                id: ipField
                objectName: "embeddedRecallIpField"
                label: "IP Address"
                address: popup.form ? popup.form.customIpAddress : ""
                enabled: !popup.loopSearchBusy
            }
            BrindletButton {
                objectName: "embeddedRecallApplyIp"
                anchors.verticalCenter: ipField.verticalCenter
                width: 150
                height: 30
                text: "Apply IP Address"
                enabled: ipField.addressValid && !popup.loopSearchBusy
                onClicked: {
                    popup.form.customIpAddress = ipField.address
                    popup.form.newUnitSelected(1)
                }
            }
        }

        BrindletListBox {
            id: recallList
            objectName: "embeddedRecallList"
            anchors.top: customRow.bottom
            anchors.topMargin: 14
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: buttons.top
            anchors.bottomMargin: 14
            model: popup.form ? popup.form.embeddedRecalls : null
            delegate: Rectangle {
                width: recallList.itemWidth
                height: 26
                color: ListView.isCurrentItem ? BrindletEnums.tintDark : BrindletEnums.background
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 6
                    width: parent.width - 12
                    elide: Text.ElideRight
                    text: model.unitName + " - " + model.sceneName + " - " + popup.delayText(model.delayTime)
                    color: BrindletEnums.plainBright
                    font.pixelSize: 14
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: recallList.currentIndex = index
                }
            }
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            BrindletButton {
                objectName: "embeddedRecallAdd"
                width: 110
                height: 34
                text: popup.loopSearchBusy ? "Checking..." : "Add"
                enabled: !!popup.form && popup.hostScene >= 0 && !popup.hostLocked && !popup.loopSearchBusy
                         && (!popup.customChosen || ipField.addressValid)
                onClicked: popup.add()
            }
            BrindletButton {
                objectName: "embeddedRecallRemove"
                width: 110
                height: 34
                text: "Remove"
                enabled: !!popup.form && popup.form.embeddedRecalls.count > 0 && !popup.hostLocked
                         && recallList.currentIndex >= 0
                onClicked: popup.form.deleteEmbeddedRecall(popup.hostScene, recallList.currentIndex)
            }
            BrindletButton {
                objectName: "embeddedRecallClose"
                width: 110
                height: 34
                text: "Close"
                onClicked: popup.close()
            }
        }
    }

    BrindletWarningDialog {
        id: warning
        objectName: "embeddedRecallWarning"
        parent: popup.contentItem
    }
}
