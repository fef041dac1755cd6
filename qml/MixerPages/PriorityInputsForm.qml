// The priority inputs tab of the selected zone: the zone's one or two priority inputs, each
// chosen from the picker, and the ducker settings of a chosen input in a popup. The settings
// belong to the input, so they apply wherever that input is a priority input.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

Item {
    id: form
    objectName: "priorityInputsForm"

    // The zone backend, and the page's shared picker popup.
    property var channelBackend: null
    property var gridSelection: null
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    // The 16-channel unit has only the first priority input.
    readonly property int unitTypeZRX16: 3
    readonly property bool secondOffered: !manager || manager.connectedUnitType !== unitTypeZRX16

    implicitWidth: 600
    implicitHeight: 140

    function inputOf(slot) {
        if (!channelBackend)
            return null
        return slot === 0 ? channelBackend.priorityInput1 : channelBackend.priorityInput2
    }
    function openPicker(slot) {
        if (!channelBackend || !gridSelection)
            return
        var picker = channelBackend.createPriorityInputGridSelection(slot)
        if (picker)
            gridSelection.openSelection(picker)
    }
    function openConfiguration(slot) {
        var input = inputOf(slot)
        if (!input || !channelBackend)
            return
        configurePopup.title = "Configure Priority Input Settings for " + input.numberedName
        configureForm.grDriver = slot === 0 ? channelBackend.priorityInput1MeterGRDriver
                                            : channelBackend.priorityInput2MeterGRDriver
        configureForm.channel = input
        configurePopup.open()
    }

    Column {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 15

        Repeater {
            model: 2
            Row {
                objectName: "priorityInputRow" + (index + 1)
                spacing: 10
                visible: index === 0 || form.secondOffered
                readonly property var input: form.inputOf(index)

                Text {
                    width: 140
                    height: 35
                    text: "Priority Input " + (index + 1) + ":"
                    color: BrindletEnums.plainBright
                    font.pixelSize: 18
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                }
                BrindletButton {
                    objectName: "priorityInput" + (index + 1) + "Button"
                    width: 200
                    height: 35
                    showPopupIndicator: true
                    elideText: true
                    text: parent.input ? parent.input.name : "Unassigned"
                    enabled: !!form.channelBackend
                    onClicked: form.openPicker(index)
                }
                BrindletButton {
                    objectName: "priorityInput" + (index + 1) + "ConfigureButton"
                    width: 100
                    height: 35
                    text: "Configure"
                    enabled: !!parent.input
                    onClicked: form.openConfiguration(index)
                }
            }
        }
    }

    BrindletPopup {
        id: configurePopup
        objectName: "priorityConfigurePopup"
        property string title: ""
        parent: Overlay.overlay
        modal: true
        width: 750
        height: 650
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        closePolicy: Popup.CloseOnEscape
        padding: 20
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }
        Overlay.modal: Rectangle { color: "#99000000" }
        onClosed: {
            configureForm.channel = null
            configureForm.grDriver = null
            form.forceActiveFocus()
        }

        Text {
            id: configureTitle
            objectName: "priorityConfigureTitle"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            text: configurePopup.title
            color: BrindletEnums.plainBright
            font.pixelSize: 22
        }
        ConfigurePriorityInputForm {
            id: configureForm
            objectName: "configurePriorityInputForm"
            anchors.top: configureTitle.bottom
            anchors.topMargin: 30
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            objectName: "priorityConfigureNote"
            anchors.top: configureForm.bottom
            anchors.topMargin: 30
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Note: These settings apply to all uses of this input as a Priority Input"
            color: BrindletEnums.plainMid
            font.pixelSize: 16
        }
        BrindletButton {
            objectName: "priorityConfigureCloseButton"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 35
            text: "Close"
            onClicked: configurePopup.close()
        }
    }
}
