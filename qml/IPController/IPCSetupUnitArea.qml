// The drawing of the selected controller or unit control: one column per strip with its keys,
// screen, rotaries or fader, the layer and view keys of the wall controllers, and the inputs
// and outputs of the GPIO kinds. Each control shows what it is set to; clicking one opens its
// settings, and it stays marked while its editor is open.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: area

    property int ipcType: 4
    property var mirror: null
    // Whether the settings panel shows a switch (or continuous-control) editor.
    property bool switchEditorActive: false
    property bool continuousEditorActive: false

    // The control last clicked: its index, position and whether it is a continuous control.
    property int highlightIndex: -1
    property int highlightPosition: -1
    property bool highlightIsContinuous: false

    readonly property int strips: {
        var n = mirror && mirror.numberOfVisibleStrips !== undefined ? mirror.numberOfVisibleStrips : 0
        if (n > 0)
            return n
        switch (ipcType) {
        case 0: return 6
        case 1: return 8
        case 2: return 1
        case 3: return 8
        case 4: return 2
        case 5: return 10
        }
        return 0
    }
    readonly property bool gpioKind: ipcType === 3 || ipcType === 4
    // Room beside the strips for the RP8's layer keys and the GPIO kinds' side labels.
    readonly property real sideWidth: ipcType === 0 || ipcType === 1 ? Math.min(60, 0.75 * width / Math.max(1, strips)) + 16
                                                                    : (gpioKind ? 24 : 0)
    readonly property real stripWidth: strips > 0 ? (width - sideWidth) / strips : 0
    readonly property real controlWidth: strips > 0 ? Math.min(60, 0.75 * width / strips) : 60
    readonly property int buttonHeight: 30

    function switchDisplay(index, position) {
        return mirror && typeof mirror.getSwitchItemDisplay === "function" ? mirror.getSwitchItemDisplay(index, position) : null
    }
    function ccDisplay(index, position) {
        return mirror && typeof mirror.getCCItemDisplay === "function" ? mirror.getCCItemDisplay(index, position) : null
    }
    function selectSwitch(index, position) {
        highlightIndex = index
        highlightPosition = position
        highlightIsContinuous = false
        if (mirror && typeof mirror.setSoftControlBeingConfigured === "function")
            mirror.setSoftControlBeingConfigured(index, position)
    }
    function selectContinuous(index, position) {
        highlightIndex = index
        highlightPosition = position
        highlightIsContinuous = true
        if (mirror && typeof mirror.setContinuousControlBeingConfigured === "function")
            mirror.setContinuousControlBeingConfigured(index, position)
    }
    function switchSelected(index, position) {
        return switchEditorActive && !highlightIsContinuous && highlightIndex === index && highlightPosition === position
    }
    function continuousSelected(index, position) {
        return continuousEditorActive && highlightIsContinuous && highlightIndex === index && highlightPosition === position
    }

    onIpcTypeChanged: {
        highlightIndex = -1
        highlightPosition = -1
        highlightIsContinuous = false
        if (mirror && typeof mirror.setSoftControlBeingConfigured === "function")
            mirror.setSoftControlBeingConfigured(-1, -1)
        if (mirror && typeof mirror.setContinuousControlBeingConfigured === "function")
            mirror.setContinuousControlBeingConfigured(-1, -1)
    }

    // A key of the drawing at (index, position).
    component SwitchBox: IPCControlWrapper {
        // The drawing (inline components do not see its id).
        property Item host: null
        property int index: 0
        property int position: 0
        property bool useAltText: false
        readonly property var display: host ? host.switchDisplay(index, position) : null
        objectName: "ipcSwitch_" + index + "_" + position
        width: host ? host.controlWidth : 60
        height: host ? host.buttonHeight : 30
        controlType: "button"
        text: display ? (useAltText ? display.altText : display.text) : ""
        selected: !!host && host.switchSelected(index, position)
        onSetupItemSelectedSignal: if (host) host.selectSwitch(index, position)
    }
    // A rotary or fader of the drawing at (index, position).
    component ContinuousBox: IPCControlWrapper {
        property Item host: null
        property int index: 0
        property int position: 0
        readonly property var display: host ? host.ccDisplay(index, position) : null
        objectName: "ipcContinuous_" + index + "_" + position
        width: host ? host.controlWidth : 60
        height: controlType === "fader" ? 180 : (host ? host.controlWidth : 60)
        controlType: "rotary"
        text: display ? display.text : ""
        selected: !!host && host.continuousSelected(index, position)
        onSetupItemSelectedSignal: if (host) host.selectContinuous(index, position)
    }
    // A strip's screen.
    component DisplayBlock: Rectangle {
        property Item host: null
        width: host ? host.controlWidth : 60
        height: 40
        radius: 2
        color: "#10202a"
        border.color: BrindletEnums.tintMid
    }

    // ---- the strips
    Row {
        id: stripRow
        objectName: "ipcStrips"
        x: area.ipcType === 3 || area.ipcType === 4 ? area.sideWidth : 0
        Repeater {
            model: area.strips
            Item {
                id: stripItem
                objectName: "ipcStrip" + index
                width: area.stripWidth
                height: area.height
                readonly property int strip: index

                // RP6 and RP8: key, screen, key; then the rotaries or the fader.
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    visible: area.ipcType === 0 || area.ipcType === 1
                    SwitchBox { host: area; index: stripItem.strip; position: 0 }
                    DisplayBlock { host: area;}
                    SwitchBox { host: area; index: stripItem.strip; position: 1 }
                    Image {
                        visible: area.ipcType === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: visible ? "qrc:/IP_Rotary_Label_Shift.svg" : ""
                        sourceSize.width: 40
                    }
                    ContinuousBox { host: area; visible: area.ipcType === 0; index: stripItem.strip; position: 0 }
                    Image {
                        visible: area.ipcType === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: visible ? "qrc:/IP_Rotary_Label_Main.svg" : ""
                        sourceSize.width: 40
                    }
                    ContinuousBox { host: area; visible: area.ipcType === 0; index: stripItem.strip; position: 1 }
                    ContinuousBox { host: area; visible: area.ipcType === 1; index: stripItem.strip; position: 2; controlType: "fader" }
                }

                // RP1: the screen over its two rotaries.
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    visible: area.ipcType === 2
                    DisplayBlock { host: area;}
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: area.ipcType === 2 ? "qrc:/IP_Rotary_Label_Shift.svg" : ""
                        sourceSize.width: 40
                    }
                    ContinuousBox { host: area; index: stripItem.strip; position: 0 }
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: area.ipcType === 2 ? "qrc:/IP_Rotary_Label_Main.svg" : ""
                        sourceSize.width: 40
                    }
                    ContinuousBox { host: area; index: stripItem.strip; position: 1 }
                }

                // The GPIO kinds, level sensing and the front panel: numbered boxes.
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10
                    visible: area.ipcType >= 3 && area.ipcType <= 6
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: strip + 1
                        color: BrindletEnums.plainBright
                        font.pixelSize: 14
                    }
                    SwitchBox { host: area; index: stripItem.strip; position: 0; height: 50 }
                    SwitchBox { host: area; visible: area.gpioKind; index: stripItem.strip; position: 1; useAltText: true; height: 50 }
                }
            }
        }
    }

    // ---- RP6: the layer keys under the strips and the view key
    Row {
        objectName: "ipcRP6LayerKeys"
        visible: area.ipcType === 0
        anchors.bottom: parent.bottom
        spacing: 0
        Repeater {
            model: area.ipcType === 0 ? 6 : 0
            Item {
                width: area.stripWidth
                height: area.buttonHeight
                SwitchBox { host: area; anchors.horizontalCenter: parent.horizontalCenter; index: model.index; position: 2 }
            }
        }
    }
    SwitchBox { host: area;
        visible: area.ipcType === 0 || area.ipcType === 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 8
        index: 0
        position: 3
    }

    // ---- RP8: the side column of layer keys
    Column {
        objectName: "ipcRP8LayerKeys"
        visible: area.ipcType === 1
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 0
        spacing: 6
        Repeater {
            model: area.ipcType === 1 ? 6 : 0
            SwitchBox { host: area; index: model.index; position: 2 }
        }
    }

    // ---- GPIO kinds: what the two rows are
    Text {
        visible: area.gpioKind
        x: 0; y: 27
        height: 50
        verticalAlignment: Text.AlignVCenter
        text: "G\nP\nI"
        color: BrindletEnums.plainMid
        font.pixelSize: 12
    }
    Text {
        visible: area.gpioKind
        x: 0; y: 87
        height: 50
        verticalAlignment: Text.AlignVCenter
        text: "G\nP\nO"
        color: BrindletEnums.plainMid
        font.pixelSize: 12
    }
}
