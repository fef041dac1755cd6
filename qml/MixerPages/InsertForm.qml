import QtQuick 2.15
import BrindletComponents 1.0

// The insert page of the selected channel: where the insert's send goes and what feeds its
// return (each chosen in the form's picker popup), the operating level of both, unassigning
// the insert, and, for a mono input, handing the insert to an echo canceller. Everything shown
// is a binding to the channel's insert members, so the page follows patches made anywhere.
Item {
    id: insertForm
    objectName: "insertForm"

    // 0 insert A, 1 insert B (a zone page always passes 0).
    property int insertIndex: 0
    // The selected cInputChannelBackend or cZoneChannelBackend.
    property var channelBackend: null
    // The form's picker popup (GridSelectionTabs).
    property var gridSelection: null

    width: content.width
    height: content.height
    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight

    readonly property bool hasChannel: channelBackend !== null && channelBackend !== undefined
    readonly property bool isInsertB: insertIndex !== 0
    readonly property bool isInput: hasChannel && channelBackend.isInputChannel === true
    readonly property bool isStereoLeft: hasChannel && channelBackend.isStereoLHS === true
    readonly property var rightBackend: isStereoLeft && channelBackend.stereoRHSBackend ? channelBackend.stereoRHSBackend : null

    function textOf(backend, aName, bName) {
        if (!backend)
            return ""
        var value = isInsertB ? backend[bName] : backend[aName]
        return value === undefined || value === null ? "" : value
    }
    function flagOf(backend, aName, bName) {
        return !!backend && (isInsertB ? backend[bName] : backend[aName]) === true
    }
    readonly property string sendLabel: textOf(channelBackend, "insertASendLabel", "insertBSendLabel")
    readonly property string rightSendLabel: textOf(rightBackend, "insertASendLabel", "insertBSendLabel")
    readonly property string returnLabel: textOf(channelBackend, "insertAReturnLabel", "insertBReturnLabel")
    readonly property bool sendAssigned: flagOf(channelBackend, "insertASendAssigned", "insertBSendAssigned")
    readonly property bool rightSendAssigned: flagOf(rightBackend, "insertASendAssigned", "insertBSendAssigned")
    readonly property bool returnAssigned: flagOf(channelBackend, "insertAReturnAssigned", "insertBReturnAssigned")
    readonly property var operatingLevelDriver: hasChannel
        ? (isInsertB ? channelBackend.insertBOperatingLevelDriver : channelBackend.insertAOperatingLevelDriver) || null
        : null

    readonly property var aecBackend: typeof systemManager !== "undefined" && systemManager ? systemManager.aecBackend || null : null
    readonly property bool systemHasAEC: typeof systemManager !== "undefined" && !!systemManager && systemManager.hasAEC === true

    function openPicker(backend, build) {
        if (!gridSelection || !backend || typeof backend[build] !== "function")
            return
        gridSelection.openSelection(backend[build](insertIndex))
    }
    function aecAvailable() {
        return !!aecBackend && typeof aecBackend.hasAvailableUnasssigned === "function"
               && aecBackend.hasAvailableUnasssigned() === true
    }

    component RowLabel: Text {
        width: 140
        height: 60
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        color: "white"
        font.pixelSize: 18
    }

    Column {
        id: content
        spacing: 15

        Row {
            spacing: 20
            RowLabel { objectName: "insertSendLabel"; text: insertForm.isStereoLeft ? "Send Left:" : "Send:" }
            BrindletButton {
                objectName: "insertSendButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 200; height: 35
                showPopupIndicator: true
                elideText: true
                text: insertForm.sendLabel
                enabled: insertForm.hasChannel
                onClicked: insertForm.openPicker(insertForm.channelBackend, "createInsertSendGridSelection")
            }
        }

        Row {
            spacing: 20
            visible: insertForm.isStereoLeft
            RowLabel { objectName: "insertRightSendLabel"; text: "Send Right:" }
            BrindletButton {
                objectName: "insertRightSendButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 200; height: 35
                showPopupIndicator: true
                elideText: true
                text: insertForm.rightSendLabel
                enabled: insertForm.rightBackend !== null
                onClicked: insertForm.openPicker(insertForm.rightBackend, "createInsertSendGridSelection")
            }
        }

        Row {
            spacing: 20
            RowLabel { text: "Return:" }
            BrindletButton {
                objectName: "insertReturnButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 200; height: 35
                showPopupIndicator: true
                elideText: true
                text: insertForm.returnLabel
                enabled: insertForm.hasChannel
                onClicked: insertForm.openPicker(insertForm.channelBackend, "createInsertReturnGridSelection")
            }
        }

        Row {
            spacing: 20
            RowLabel { text: "Operating Level:" }
            BrindletComboBox {
                id: levelCombo
                objectName: "insertOperatingLevelCombo"
                anchors.verticalCenter: parent.verticalCenter
                width: 200; height: 35
                model: ["Digital", "Analogue", "-10 dBV"]
                enabled: insertForm.operatingLevelDriver !== null
                currentIndexSource: insertForm.operatingLevelDriver ? insertForm.operatingLevelDriver.value : -1
                onActivated: {
                    if (insertForm.operatingLevelDriver && currentIndex >= 0 && currentIndex <= 2)
                        insertForm.operatingLevelDriver.value = currentIndex
                }
            }
        }

        BrindletButton {
            objectName: "insertUnassignButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 250; height: 35
            text: "Unassign Send/Return"
            enabled: insertForm.hasChannel
                     && (insertForm.sendAssigned || insertForm.returnAssigned || insertForm.rightSendAssigned)
            onClicked: unassignConfirm.open()
        }

        BrindletButton {
            objectName: "insertAssignAECButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 250; height: 35
            text: "Assign AEC " + (insertForm.isInsertB ? "(Far End)" : "(Near End)")
            visible: insertForm.isInput && insertForm.systemHasAEC && !insertForm.isStereoLeft
            enabled: insertForm.isInput && insertForm.aecAvailable()
            onClicked: {
                var aec = insertForm.aecBackend
                if (insertForm.gridSelection && aec && typeof aec.createAssignAECSelectGrid === "function")
                    insertForm.gridSelection.openSelection(
                        aec.createAssignAECSelectGrid(insertForm.channelBackend.channelNumber, !insertForm.isInsertB))
            }
        }
    }

    BrindletConfirmDialog {
        id: unassignConfirm
        objectName: "insertUnassignConfirm"
        messageText: "Unassign Send/Return?"
        onOk: {
            if (insertForm.hasChannel)
                insertForm.channelBackend.unassignInsert(insertForm.insertIndex)
        }
    }
}
