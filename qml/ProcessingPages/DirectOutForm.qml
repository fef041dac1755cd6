// The I/P direct outputs: a scrolling row of small strips, one per input or stereo pair, with
// each direct output's level, and below it the tap point and follow options that every input
// shares. Only ten strips exist; they are handed the entries as the row scrolls.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: form
    objectName: "directOutForm"

    readonly property var directOutBackend: systemManager.directOutFormBackend
    readonly property var entries: systemManager.inputChannelBackendsNoRHS || []
    readonly property int stripPitch: 85
    readonly property int stripCount: 10
    property int selectedChannel: -1

    function clearAndRewind() {
        selectedChannel = -1
        flick.contentX = 0
    }
    Connections {
        target: systemManager
        function onConnectionStatusChanged() { form.clearAndRewind() }
        function onInputStereosChanged() { form.clearAndRewind() }
    }

    Flickable {
        id: flick
        objectName: "directOutRow"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        width: Math.min(700, form.entries.length * form.stripPitch)
        height: 325
        clip: true
        contentWidth: form.entries.length * form.stripPitch
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        pressDelay: 0
        readonly property int leftmost: Math.floor(contentX / form.stripPitch)

        Repeater {
            model: form.stripCount
            DirectOutStrip {
                readonly property int entry: index >= flick.leftmost ? index
                                             : index + form.stripCount * Math.ceil((flick.leftmost - index) / form.stripCount)
                x: entry * form.stripPitch
                y: 10
                channel: entry < form.entries.length ? form.entries[entry] : null
            }
        }
        WheelHandler {
            onWheel: {
                var d = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
                flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, flick.contentX - d / 120 * 100))
            }
        }
    }

    BrindletHorizontalScrollBar {
        id: bar
        objectName: "directOutScrollBar"
        anchors.horizontalCenter: flick.horizontalCenter
        y: flick.y + flick.height + 5
        width: flick.width; height: 40
        visible: flick.contentWidth > flick.width
        from: 0; to: Math.max(0, flick.contentWidth - flick.width)
        value: flick.contentX
        onMoved: flick.contentX = value
        onClickedLeft: flick.contentX = Math.max(0, (Math.ceil(flick.contentX / form.stripPitch) - 1) * form.stripPitch)
        onClickedRight: flick.contentX = Math.min(to, (Math.floor(flick.contentX / form.stripPitch) + 1) * form.stripPitch)
    }

    Rectangle {
        objectName: "directOutGlobals"
        anchors.horizontalCenter: parent.horizontalCenter
        y: bar.y + bar.height + 15
        width: 620; height: 200
        radius: 5
        color: BrindletEnums.formBackground

        Column {
            anchors.centerIn: parent
            spacing: 12
            Row {
                spacing: 20
                Text {
                    width: 300; height: 35
                    text: "Global I/P Direct Output Source"
                    color: "white"; font.pixelSize: 16
                    horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter
                }
                BrindletComboBox {
                    objectName: "directOutSource"
                    width: 180; height: 35
                    model: form.directOutBackend ? form.directOutBackend.sourcePoints : []
                    currentIndexSource: form.directOutBackend ? form.directOutBackend.sourceIndex : -1
                    onActivated: if (form.directOutBackend) form.directOutBackend.sourceIndex = currentIndex
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Global Follow Options"
                color: "white"; font.pixelSize: 16; font.bold: true
            }
            Repeater {
                model: [
                    { label: "Follow all (Ctrl Grp Fader/Mute, Ch Fader/Mute)", name: "followAllSwitch", always: true },
                    { label: "Follow Channel Fader", name: "followChFader", always: false },
                    { label: "Follow Channel Mute", name: "followChMute", always: false }
                ]
                Row {
                    readonly property var driver: form.directOutBackend ? form.directOutBackend[modelData.name] : null
                    readonly property var followAll: form.directOutBackend ? form.directOutBackend.followAllSwitch : null
                    objectName: "directOutRow_" + modelData.name
                    visible: modelData.always || !(followAll && followAll.value)
                    spacing: 20
                    Text {
                        width: 400; height: 30
                        text: modelData.label
                        color: "white"; font.pixelSize: 14
                        horizontalAlignment: Text.AlignRight; verticalAlignment: Text.AlignVCenter
                    }
                    BrindletToggleButton {
                        objectName: "directOutToggle_" + modelData.name
                        width: 60; height: 30
                        driver: parent.driver
                        text: value ? "On" : "Off"
                    }
                }
            }
        }
    }
}
