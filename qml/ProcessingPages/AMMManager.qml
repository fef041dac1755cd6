// The automatic mic mixers: a tab per mixer in use with its strips, and a "Settings" tab with
// the number of mixers, the mode, the side-chain filter and the NOM settings.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import Brindlet 1.0

Item {
    id: page
    objectName: "ammManager"
    width: 700; height: 450

    property int selectedAMM: 0
    property var gridSelection: null
    readonly property var manager: systemManager.ammManagerBackend
    readonly property int numberOfAMMs: manager && manager.numberOfAMMsDriver ? manager.numberOfAMMsDriver.value : 0
    readonly property bool nomMode: !!manager && !!manager.modeDriver && manager.modeDriver.value
    readonly property var choices: systemManager.connectedUnitType === ZRXUnitType.ZRX_64_BRINDLET ? [1, 2, 4, 8] : [1, 2, 4]
    property int pendingNumber: 0

    function setTabIndex() {
        tabBar.currentIndex = selectedAMM < 0 ? numberOfAMMs : selectedAMM
    }
    function indexOfNumber(n) { return n === 2 ? 1 : n === 4 ? 2 : n === 8 ? 3 : 0 }
    function chooseNumber(index) {
        var n = [1, 2, 4, 8][Math.max(0, Math.min(3, index))]
        if (manager.changeToNumberOfAMMsIsDestructive(n)) {
            pendingNumber = n
            confirm.open()
        } else {
            manager.numberOfAMMsDriver.value = n
        }
    }
    Component.onCompleted: setTabIndex()
    onSelectedAMMChanged: setTabIndex()
    onNumberOfAMMsChanged: {
        if (numberOfAMMs <= selectedAMM)
            selectedAMM = 0
        setTabIndex()
    }

    BrindletTabBar {
        id: tabBar
        objectName: "ammTabBar"
        width: parent.width; height: 55
        Repeater {
            model: page.numberOfAMMs + 1
            TabButton {
                objectName: "ammTab" + index
                text: index < page.numberOfAMMs ? "AMM " + (index + 1) : "Settings"
                font.pixelSize: 14
                font.capitalization: Font.MixedCase
                onClicked: page.selectedAMM = index < page.numberOfAMMs ? index : -1
            }
        }
    }

    Repeater {
        model: page.numberOfAMMs
        AMMInputStrips {
            y: tabBar.height + 40
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(800, page.width); height: page.height - y
            visible: index === page.selectedAMM
            ammBackend: page.manager && index < page.manager.ammList.length ? page.manager.ammList[index] : null
            gridSelection: page.gridSelection
        }
    }

    Item {
        id: settings
        objectName: "ammSettings"
        visible: page.selectedAMM < 0
        y: tabBar.height + 20
        width: parent.width; height: parent.height - y

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            Column {
                spacing: 10
                Row {
                    objectName: "ammNumberRow"
                    visible: systemManager.connectedUnitType !== ZRXUnitType.ZRX_16_DUNMOLE
                    spacing: 10
                    Text { width: 150; height: 35; text: "Number of AMMs:"; color: "white"; font.pixelSize: 18
                           horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter }
                    BrindletComboBox {
                        id: numberCombo
                        objectName: "ammNumberCombo"
                        width: 80; height: 35
                        model: page.choices.map(function (n) { return String(n) })
                        currentIndexSource: page.indexOfNumber(page.numberOfAMMs)
                        onActivated: page.chooseNumber(currentIndex)
                    }
                }
                Row {
                    spacing: 10
                    Text { width: 150; height: 35; text: "Mode:"; color: "white"; font.pixelSize: 18
                           horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter }
                    BrindletComboBox {
                        objectName: "ammModeCombo"
                        width: 120; height: 35
                        model: ["D-Classic", "NOM"]
                        currentIndexSource: page.nomMode ? 1 : 0
                        onActivated: if (page.manager) page.manager.modeDriver.value = currentIndex === 1
                    }
                }
                CheckBox {
                    objectName: "ammFollowFader"
                    text: "Follow Fader"
                    checked: !!page.manager && !!page.manager.followFaderDriver && page.manager.followFaderDriver.value
                    onToggled: if (page.manager) page.manager.followFaderDriver.value = checked
                }
                Text { text: "AMM Sidechain Filter"; color: "white"; font.pixelSize: 14 }
                FilterGraph {
                    objectName: "ammFilterGraph"
                    width: 300; height: 150
                    hpfDriver: page.manager ? page.manager.hpfDriver : null
                    lpfDriver: page.manager ? page.manager.lpfDriver : null
                }
                Row {
                    spacing: 100
                    BrindletValueEdit {
                        objectName: "ammHPF"
                        width: 100; height: 35
                        driver: page.manager ? page.manager.hpfDriver : null
                        valueType: BrindletEnums.Frequency
                    }
                    BrindletValueEdit {
                        objectName: "ammLPF"
                        width: 100; height: 35
                        driver: page.manager ? page.manager.lpfDriver : null
                        valueType: BrindletEnums.Frequency
                    }
                }
            }
            Column {
                visible: page.nomMode
                spacing: 10
                Row {
                    spacing: 10
                    Text { width: 150; height: 35; text: "Off Attenuation:"; color: "white"; font.pixelSize: 18
                           horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter }
                    BrindletValueEdit { objectName: "ammOffAttenuation"; width: 100; height: 35
                                        driver: page.manager ? page.manager.offAttenuationDriver : null
                                        valueType: BrindletEnums.Gain }
                }
                Row {
                    spacing: 10
                    Text { width: 150; height: 35; text: "On Hold Time:"; color: "white"; font.pixelSize: 18
                           horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter }
                    BrindletValueEdit { objectName: "ammHoldTime"; width: 100; height: 35
                                        driver: page.manager ? page.manager.holdTimeDriver : null
                                        valueType: BrindletEnums.SecondsFrames }
                }
                Row {
                    spacing: 10
                    Text { width: 150; height: 35; text: "NOM Attenuation:"; color: "white"; font.pixelSize: 18
                           horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter }
                    BrindletComboBox {
                        objectName: "ammOnAttenuation"
                        width: 100; height: 35
                        model: ["3 dB", "4.5 dB", "6 dB"]
                        currentIndexSource: page.manager && page.manager.onAttenuationDriver ? page.manager.onAttenuationDriver.value : 0
                        onActivated: if (page.manager) page.manager.onAttenuationDriver.value = currentIndex
                    }
                }
                Row {
                    spacing: 10
                    Text { width: 150; height: 35; text: "Chair Sensitivity:"; color: "white"; font.pixelSize: 18
                           horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter }
                    BrindletValueEdit { objectName: "ammChairSensitivity"; width: 100; height: 35
                                        driver: page.manager ? page.manager.chairThresholdDriver : null
                                        valueType: BrindletEnums.Raw; rawSubtracted: 0x8000; rawDivided: 16 }
                }
                Row {
                    spacing: 10
                    Text { width: 150; height: 35; text: "Chair Duck Level:"; color: "white"; font.pixelSize: 18
                           horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter }
                    BrindletValueEdit { objectName: "ammChairDuck"; width: 100; height: 35
                                        driver: page.manager ? page.manager.chairOverrideDriver : null
                                        valueType: BrindletEnums.Gain }
                }
            }
        }
    }

    BrindletPopup {
        id: confirm
        objectName: "ammConfirmPopup"
        parent: Overlay.overlay
        modal: true; dim: true
        Material.theme: Material.Dark
        width: 350; height: 350
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        onClosed: numberCombo.currentIndex = page.indexOfNumber(page.numberOfAMMs)
        Text {
            anchors.top: parent.top; anchors.topMargin: 20
            width: parent.width - 40; anchors.horizontalCenter: parent.horizontalCenter
            text: "Change number of AMMs?\n\nChanging the number of AMMs will unassign any inputs that do not fit in the new configuration.\n\nContinue?"
            color: "white"; font.pixelSize: 18
            wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter
        }
        BrindletOKCancel {
            objectName: "ammConfirmButtons"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 20
            onOk: {
                if (page.manager)
                    page.manager.numberOfAMMsDriver.value = page.pendingNumber
                confirm.close()
            }
            onCancel: confirm.close()
        }
    }
}
