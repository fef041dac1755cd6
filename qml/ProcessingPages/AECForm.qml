// An echo-canceller channel on an input's insert tab: near-end view on insert A, far-end view
// on insert B. The view's own end is drawn first, the other end below it in a frame. A
// multi-mic group (channels sharing one far-end input) shows its members as a radio bar.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

Item {
    id: form
    objectName: "aecForm"

    property var inputChannelBackend: null
    property var gridPopup: null
    property bool isNearEnd: true
    property bool isFarEnd: !isNearEnd
    property int multiMicAEC: -1

    readonly property var aecBackend: systemManager.aecBackend
    readonly property var ownChannel: inputChannelBackend
                                      ? (isNearEnd ? inputChannelBackend.aecChannelInsertA : inputChannelBackend.aecChannelInsertB)
                                      : null
    readonly property var farChannel: ownChannel ? (ownChannel.multiMicRoot || ownChannel) : null
    readonly property bool isGroup: !!ownChannel && ownChannel.isMultiMic
    readonly property var nearChannel: {
        if (isNearEnd)
            return ownChannel
        if (isGroup && aecBackend && multiMicAEC >= 0)
            return aecBackend.aecChannelBackend(multiMicAEC)
        return ownChannel
    }
    readonly property string warningText: (nearChannel && nearChannel.hasWarning) ? nearChannel.warning
                                          : (farChannel && farChannel.hasWarning) ? farChannel.warning : ""

    function inputLabel(input) { return input ? (input.channelNumber + 1) + ": " + input.name : "Unassigned" }
    function open(picker) { if (gridPopup && picker) gridPopup.openSelection(picker) }
    function chooseMember() {
        var members = ownChannel ? ownChannel.multiMicAECs : []
        if (!members || members.length === 0) { multiMicAEC = -1; return }
        if (members.indexOf(multiMicAEC) >= 0) return
        var below = -1, above = -1
        for (var i = 0; i < members.length; ++i) {
            if (members[i] < multiMicAEC) below = members[i]
            else if (above < 0) above = members[i]
        }
        multiMicAEC = below >= 0 ? below : (above >= 0 ? above : members[0])
    }
    onOwnChannelChanged: chooseMember()
    Connections {
        target: form.ownChannel
        function onMultiMicChanged() { form.chooseMember() }
    }

    Text {
        id: title
        objectName: "aecTitle"
        x: 20; y: 10
        color: "white"; font.pixelSize: 16
        text: {
            if (!form.nearChannel)
                return ""
            if (form.isNearEnd)
                return "AEC " + (form.nearChannel.channelNumber + 1) + " Near End" + (form.isGroup ? " (Multi-Mic)" : "")
            return form.isGroup ? "AEC Far End (Multi-Mic)" : "AEC " + (form.nearChannel.channelNumber + 1) + " Far End"
        }
    }
    Row {
        x: 20; anchors.top: title.bottom; anchors.topMargin: 4
        visible: form.warningText.length > 0
        spacing: 6
        Image { width: 18; height: 18; source: "qrc:/Warning.svg"; sourceSize: Qt.size(18, 18) }
        Text { objectName: "aecWarning"; text: form.warningText; color: "#ffee8c"; font.pixelSize: 14 }
    }
    BrindletButton {
        objectName: "aecUnassign"
        anchors.right: parent.right; anchors.rightMargin: 10
        y: 6
        width: 140; height: 30
        text: form.isGroup ? "Unassign All" : "Unassign AEC " + (form.ownChannel ? form.ownChannel.channelNumber + 1 : "")
        onClicked: confirm.open()
    }

    Column {
        x: 20; y: 60
        spacing: 10
        Loader {
            sourceComponent: form.isNearEnd ? nearBlock : farBlock
        }
        Rectangle {
            width: secondary.width + 20; height: secondary.height + 20
            color: "transparent"; border.color: BrindletEnums.tintMid; radius: 4
            Loader { id: secondary; x: 10; y: 10; sourceComponent: form.isNearEnd ? farBlock : nearBlock }
        }
    }

    Component {
        id: nearBlock
        Column {
            spacing: 6
            Row {
                visible: form.isGroup
                spacing: 6
                BrindletRadioBar {
                    objectName: "aecMembers"
                    height: 30
                    width: 50 * (form.ownChannel ? form.ownChannel.multiMicAECs.length : 0)
                    model: form.ownChannel ? form.ownChannel.multiMicAECs.map(function (k) { return "AEC " + (k + 1) }) : []
                    currentIndexSource: form.ownChannel && form.nearChannel ? form.ownChannel.multiMicAECs.indexOf(form.nearChannel.channelNumber) : -1
                    onActivated: {
                        var k = form.ownChannel.multiMicAECs[currentIndex]
                        if (form.isFarEnd) {
                            form.multiMicAEC = k
                        } else if (typeof jumpToInputStrip === "function") {
                            var c = form.aecBackend.aecChannelBackend(k)
                            var input = c.nearEndInputChannel || c.farEndInputChannel
                            if (input) jumpToInputStrip(input.channelNumber, c.nearEndInputChannel ? 3 : 6)
                        }
                    }
                }
                BrindletButton { width: 30; height: 30; text: "+"; onClicked: form.open(form.nearChannel.createAddMultiMicSelectGrid()) }
                BrindletButton { width: 30; height: 30; text: "-"; onClicked: confirm.open() }
            }
            Row {
                spacing: 10
                Text { width: 140; height: 35; text: "Near End Assign"; color: "white"; font.pixelSize: 15; verticalAlignment: Text.AlignVCenter }
                BrindletButton {
                    objectName: "aecNearEndAssign"
                    width: 200; height: 35
                    text: form.inputLabel(form.nearChannel ? form.nearChannel.nearEndInputChannel : null)
                    onClicked: if (form.nearChannel) form.open(form.nearChannel.createNearEndSelectGrid())
                }
                BrindletButton {
                    visible: form.isFarEnd
                    width: 60; height: 35; text: "Go to"
                    enabled: !!form.nearChannel && !!form.nearChannel.nearEndInputChannel
                    onClicked: if (typeof jumpToInputStrip === "function") jumpToInputStrip(form.nearChannel.nearEndInputChannel.channelNumber, 3)
                }
                BrindletButton {
                    objectName: "aecAddMultiMic"
                    visible: !form.isGroup
                    width: 170; height: 35; text: "Add AEC (Multi-Mic)"
                    onClicked: {
                        if (form.nearChannel && form.nearChannel.farEndInputChannel)
                            form.open(form.nearChannel.createAddMultiMicSelectGrid())
                        else
                            multiMicNote.visible = true
                    }
                }
            }
            Text {
                id: multiMicNote
                visible: false
                text: "Far End must be assigned before multi-mic is available"
                color: "#ffee8c"; font.pixelSize: 13
            }
            Repeater {
                model: [{ label: "Adaptive Filter", toggle: "adaptiveFilterToggleDriver", level: "adaptiveFilterLevelDriver" },
                        { label: "Echo Reduction", toggle: "nlpToggleDriver", level: "nlpLevelDriver" },
                        { label: "Noise Reduction", toggle: "noiseReductionToggleDriver", level: "noiseReductionLevelDriver" }]
                Row {
                    spacing: 10
                    BrindletToggleButton {
                        width: 140; height: 30
                        text: modelData.label
                        driver: form.nearChannel ? form.nearChannel[modelData.toggle] : null
                    }
                    BrindletValueEdit {
                        width: 80; height: 30
                        fullRangePixels: 400
                        driver: form.nearChannel ? form.nearChannel[modelData.level] : null
                        valueType: BrindletEnums.Raw
                    }
                }
            }
            Row {
                spacing: 10
                BrindletToggleButton {
                    width: 140; height: 30; text: "Far-only Ducker"
                    driver: form.nearChannel ? form.nearChannel.gateToggleDriver : null
                }
                Text { width: 110; height: 30; text: "Comfort noise"; color: "white"; font.pixelSize: 14; verticalAlignment: Text.AlignVCenter }
                BrindletValueEdit {
                    width: 80; height: 30
                    driver: form.nearChannel ? form.nearChannel.comfortNoiseLevelDriver : null
                    valueType: BrindletEnums.GainWholedB
                }
            }
            Text { text: "Near End  \u2192  SR Output  \u2192  To Far End"; color: BrindletEnums.plainDim; font.pixelSize: 13 }
        }
    }

    Component {
        id: farBlock
        Column {
            spacing: 6
            Row {
                spacing: 10
                Text { width: 140; height: 35; text: "Far End Assign"; color: "white"; font.pixelSize: 15; verticalAlignment: Text.AlignVCenter }
                BrindletButton {
                    objectName: "aecFarEndAssign"
                    width: 200; height: 35
                    text: form.inputLabel(form.farChannel ? form.farChannel.farEndInputChannel : null)
                    onClicked: if (form.farChannel) form.open(form.farChannel.createFarEndSelectGrid())
                }
                BrindletButton {
                    visible: form.isNearEnd
                    width: 60; height: 35; text: "Go to"
                    enabled: !!form.farChannel && !!form.farChannel.farEndInputChannel
                    onClicked: if (typeof jumpToInputStrip === "function") jumpToInputStrip(form.farChannel.farEndInputChannel.channelNumber, 6)
                }
            }
            Row {
                spacing: 10
                Text { height: 30; text: "Far End  \u2192"; color: BrindletEnums.plainDim; font.pixelSize: 13; verticalAlignment: Text.AlignVCenter }
                Text { height: 30; text: "Trim"; color: "white"; font.pixelSize: 14; verticalAlignment: Text.AlignVCenter }
                BrindletComboBox {
                    width: 100; height: 30
                    model: ["Manual", "Auto"]
                    currentIndexSource: form.farChannel && form.farChannel.agcToggleDriver && form.farChannel.agcToggleDriver.value ? 1 : 0
                    onActivated: if (form.farChannel) form.farChannel.agcToggleDriver.value = currentIndex === 1
                }
                BrindletValueEdit {
                    visible: !(form.farChannel && form.farChannel.agcToggleDriver && form.farChannel.agcToggleDriver.value)
                    width: 80; height: 30
                    driver: form.farChannel ? form.farChannel.farEndTrimDriver : null
                    valueType: BrindletEnums.GainWholedB
                }
                Text { height: 30; text: "\u2192  To Room"; color: BrindletEnums.plainDim; font.pixelSize: 13; verticalAlignment: Text.AlignVCenter }
            }
        }
    }

    BrindletConfirmDialog {
        id: confirm
        objectName: "aecUnassignConfirm"
        parent: Overlay.overlay
        messageText: form.isGroup ? "This will unassign Near End and Far End Inserts\nfor all associated AEC.\nAre you sure?"
                           : "This will unassign Near End and Far End Inserts for AEC "
                             + (form.ownChannel ? form.ownChannel.channelNumber + 1 : "") + ".\nAre you sure?"
        onOk: {
            if (form.isGroup && form.farChannel)
                form.farChannel.unassignAllMultiMic()
            else if (form.ownChannel)
                form.ownChannel.unassignNearFar()
        }
    }
}
