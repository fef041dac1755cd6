// The unit's 50 scheduled events as a list, and an editor for one of them at a time: whether
// it is off, fires once or repeats, what it does (recall a preset, play a track, mail the
// logs), its time and its days. The list follows the unit: an event that fired once and
// turned itself off shows so without any action here.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "scheduledEventsPage"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var gridSelectionPopup: null
    readonly property var backend: manager && manager.connectedToUnit ? manager.scheduledEventsManager : null
    readonly property bool hasPlayback: !!manager && !!manager.connectedUnitHasPlayback
    readonly property var playback: manager ? manager.audioPlaybackBackend : null
    readonly property var selectedEvent: backend && list.currentIndex >= 0 ? backend.events.get(list.currentIndex) : null

    // A preset's label from the scene page, or its number while there is none.
    function sceneLabel(scene) {
        var scenes = manager ? manager.sceneManager : null
        if (scenes && scenes.sceneNameBackend)
            return scenes.sceneNameBackend.sceneLabelForIndex(scene)
        return String(scene + 1)
    }
    function trackLabel(track) {
        if (playback && playback.trackNameBackend)
            return playback.trackNameBackend.labelForUniqueIndex(track)
        return String(track)
    }
    function openEditor(index) {
        if (!backend || index < 0)
            return
        list.currentIndex = index
        editor.load(backend.events.get(index))
        editor.open()
    }

    component Label: Text {
        height: 30
        verticalAlignment: Text.AlignVCenter
        color: BrindletEnums.plainBright
        font.pixelSize: 14
    }

    Text {
        id: title
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.horizontalCenter: list.horizontalCenter
        text: "Scheduled Events"
        color: BrindletEnums.plainBright
        font.pixelSize: 18
    }

    BrindletListBox {
        id: list
        objectName: "scheduledEventsList"
        width: 650
        height: 500
        anchors.top: title.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        model: page.backend ? page.backend.events : null
        delegate: Item {
            id: row
            objectName: "scheduledEventRow" + index
            width: list.itemWidth
            height: 28
            readonly property string rowText: text.text
            Text {
                id: text
                anchors.fill: parent
                anchors.leftMargin: 6
                verticalAlignment: Text.AlignVCenter
                color: BrindletEnums.plainBright
                font.pixelSize: 14
                elide: Text.ElideRight
                text: (eventNumber + 1) + ": " + isActiveString
                      + (eventDescription !== "" ? "  " + eventDescription : "")
                      + (isActive ? "  " + timeString + "  " + daysString : "")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: list.currentIndex = index
                onDoubleClicked: page.openEditor(index)
            }
        }
    }

    BrindletButton {
        objectName: "editSelectedEventButton"
        anchors.top: list.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: list.horizontalCenter
        width: 200
        height: 36
        text: "Edit selected event"
        enabled: !!page.selectedEvent
        onClicked: page.openEditor(list.currentIndex)
    }

    Text {
        anchors.centerIn: parent
        visible: !page.backend
        text: "No unit connected"
        color: BrindletEnums.plainDim
        font.pixelSize: 16
    }

    // The editor: filled from the row, sent as a whole on OK.
    BrindletPopup {
        id: editor
        objectName: "scheduledEventEditor"
        Material.theme: Material.Dark
        modal: true
        width: 450
        height: 580
        parent: Overlay.overlay
        anchors.centerIn: parent
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

        property int eventNumber: -1
        property int activity: 0        // 0 Disabled, 1 Once, 2 Repeat
        property int scene: -1
        property int track: -1
        property int channel: 0
        property bool everyDay: true
        property var days: [false, false, false, false, false, false, false]
        // The combo's entries and the kind each stands for.
        readonly property var typeNames: page.hasPlayback ? ["None", "Preset Recall", "Track Playback", "Email Logs"]
                                                          : ["None", "Preset Recall", "Email Logs"]
        readonly property var typeKinds: page.hasPlayback ? ["none", "preset", "track", "email"]
                                                          : ["none", "preset", "email"]
        property string kind: "none"
        readonly property bool okAllowed: kind === "none" || kind === "email"
                                          || (kind === "preset" && scene >= 0) || (kind === "track" && track >= 0)

        function load(e) {
            eventNumber = e.eventNumber
            activity = !e.isActive ? 0 : (e.isOnce ? 1 : 2)
            scene = e.sceneNumber
            track = e.trackNumber
            channel = e.trackChannel
            days = [e.monday, e.tuesday, e.wednesday, e.thursday, e.friday, e.saturday, e.sunday]
            everyDay = days.every(function (d) { return d })
            if (e.sceneNumber >= 0) kind = "preset"
            else if (e.trackNumber >= 0 && page.hasPlayback) kind = "track"
            else if (e.emailLogs) kind = "email"
            else kind = "none"
            typeCombo.currentIndexSource = typeKinds.indexOf(kind)
            typeCombo.revertToCurrentIndexSource()
            activityBar.currentIndexSource = activity
            activityBar.revertToCurrentIndexSource()
            hourCombo.currentIndexSource = e.hour
            hourCombo.revertToCurrentIndexSource()
            minuteCombo.currentIndexSource = e.minute
            minuteCombo.revertToCurrentIndexSource()
            secondCombo.currentIndexSource = e.second
            secondCombo.revertToCurrentIndexSource()
            channelCombo.currentIndexSource = channel
            channelCombo.revertToCurrentIndexSource()
        }
        function accept() {
            var d = everyDay ? [true, true, true, true, true, true, true] : days
            page.backend.updateEvent(eventNumber, activity !== 0, activity === 1, d[0], d[1], d[2], d[3], d[4], d[5],
                                     d[6], kind === "preset" ? scene : -1, kind === "track" ? track : -1, channel,
                                     kind === "email", hourCombo.currentIndex, minuteCombo.currentIndex,
                                     secondCombo.currentIndex)
            close()
        }

        Connections {
            target: page.backend
            function onSceneSelected(sceneNumber) { editor.scene = sceneNumber; editor.track = -1 }
            function onTrackSelected(trackNumber) { editor.track = trackNumber; editor.scene = -1 }
        }

        function numbers(n) {
            var list = []
            for (var i = 0; i < n; ++i)
                list.push(i < 10 ? "0" + i : String(i))
            return list
        }

        Column {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14

            Text {
                text: "Edit selected event"
                color: BrindletEnums.plainBright
                font.pixelSize: 18
            }
            Row {
                spacing: 10
                Label { text: "Activity: "; width: 100 }
                BrindletRadioBar {
                    id: activityBar
                    objectName: "eventActivityBar"
                    width: 290
                    height: 30
                    model: ["Disabled", "Once", "Repeat"]
                    onActivated: editor.activity = currentIndex
                }
            }
            Row {
                spacing: 10
                Label { text: "Event Type: "; width: 100 }
                BrindletComboBox {
                    id: typeCombo
                    objectName: "eventTypeCombo"
                    width: 200
                    height: 30
                    model: editor.typeNames
                    onActivated: editor.kind = editor.typeKinds[currentIndex]
                }
            }
            Row {
                spacing: 10
                visible: editor.kind === "preset"
                Label { text: "Preset: "; width: 100 }
                BrindletButton {
                    objectName: "eventPresetButton"
                    width: 290
                    height: 30
                    elideText: true
                    text: editor.scene >= 0 ? page.sceneLabel(editor.scene) : "None"
                    onClicked: if (page.gridSelectionPopup)
                                   page.gridSelectionPopup.openSelection(page.backend.createSceneGridSelection(editor.scene))
                }
            }
            Row {
                spacing: 10
                visible: editor.kind === "track"
                Label { text: "Track: "; width: 100 }
                BrindletButton {
                    objectName: "eventTrackButton"
                    width: page.playback && page.playback.splitMono ? 190 : 290
                    height: 30
                    elideText: true
                    text: editor.track >= 0 ? page.trackLabel(editor.track) : "None"
                    onClicked: if (page.gridSelectionPopup)
                                   page.gridSelectionPopup.openSelection(page.backend.createTrackGridSelection(editor.track))
                }
                BrindletComboBox {
                    id: channelCombo
                    objectName: "eventChannelCombo"
                    visible: !!page.playback && page.playback.splitMono
                    width: 90
                    height: 30
                    model: ["Mono1", "Mono2"]
                    onActivated: editor.channel = currentIndex
                }
            }
            Row {
                spacing: 10
                Label { text: "Time: "; width: 100 }
                BrindletComboBox {
                    id: hourCombo
                    objectName: "eventHourCombo"
                    width: 80; height: 30
                    columns: 6
                    itemWidth: 50
                    model: editor.numbers(24)
                }
                BrindletComboBox {
                    id: minuteCombo
                    objectName: "eventMinuteCombo"
                    width: 80; height: 30
                    columns: 10
                    itemWidth: 50
                    model: editor.numbers(60)
                }
                BrindletComboBox {
                    id: secondCombo
                    objectName: "eventSecondCombo"
                    width: 80; height: 30
                    columns: 10
                    itemWidth: 50
                    model: editor.numbers(60)
                }
            }
            Row {
                spacing: 10
                RadioButton {
                    objectName: "eventEveryDayRadio"
                    text: "Every day"
                    checked: editor.everyDay
                    onClicked: editor.everyDay = true
                }
                RadioButton {
                    objectName: "eventSpecificDaysRadio"
                    text: "Specific days"
                    checked: !editor.everyDay
                    onClicked: editor.everyDay = false
                }
            }
            Grid {
                columns: 2
                columnSpacing: 20
                visible: !editor.everyDay
                Repeater {
                    model: ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
                    CheckBox {
                        objectName: "eventDay" + modelData
                        text: modelData
                        height: 36
                        checked: editor.days[index]
                        onClicked: {
                            var d = editor.days.slice()
                            d[index] = checked
                            editor.days = d
                        }
                    }
                }
            }
        }
        BrindletOKCancel {
            objectName: "eventEditorOKCancel"
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 20
            okEnabled: editor.okAllowed
            onOk: editor.accept()
            onCancel: editor.close()
        }
    }
}
