// The tracks stored on the connected unit: upload, delete one or all, start one on a playback
// channel, see and control what each playback slot plays, switch split mono, and the unit's
// disk usage.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import BrindletComponents 1.0

Item {
    id: page

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var backend: manager && manager.connectedToUnit ? manager.audioPlaybackBackend : null
    readonly property bool runningOffline: !!manager && !!manager.isRunningOffline
    readonly property var selectedTrack: backend && trackList.currentIndex >= 0 && trackList.currentIndex < backend.trackList.count
                                         ? backend.trackList.get(trackList.currentIndex) : null

    function formatKB(kb) { return backend ? backend.diskUsageText(kb) : "" }
    // "Uploading track", and how many follow.
    function uploadText(remaining) {
        if (remaining > 1)
            return "Uploading track, " + remaining + " additional tracks to upload"
        if (remaining === 1)
            return "Uploading track, 1 additional track to upload"
        return "Uploading track"
    }

    Connections {
        target: page.backend
        ignoreUnknownSignals: true
        function onNotEnoughSpace() { noSpaceWarning.open() }
    }
    Connections {
        target: page.manager
        ignoreUnknownSignals: true
        function onForceCloseAllPopups() { fileDialog.close() }
    }

    // ---- left half: the stored tracks
    Item {
        id: left
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width / 2 - 20

        Text {
            id: tracksTitle
            text: "Available tracks"
            color: BrindletEnums.plainBright
            font.pixelSize: 18
        }
        BrindletListBox {
            id: trackList
            objectName: "playbackTrackList"
            anchors.top: tracksTitle.bottom
            anchors.topMargin: 10
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: usage.top
            anchors.bottomMargin: 10
            model: page.backend ? page.backend.trackList : null
            onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
            readonly property int count: page.backend ? page.backend.trackList.count : 0
            delegate: Item {
                objectName: "playbackTrackRow" + index
                width: trackList.itemWidth
                height: 28
                readonly property string rowText: rowLabel.text
                Text {
                    id: rowLabel
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    verticalAlignment: Text.AlignVCenter
                    color: BrindletEnums.plainBright
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    text: uniqueIndex + ": " + name
                }
                MouseArea { anchors.fill: parent; onClicked: trackList.currentIndex = index }
            }
        }
        // Disk usage.
        Item {
            id: usage
            objectName: "playbackDiskUsage"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: leftButtons.top
            anchors.bottomMargin: 10
            height: 40
            visible: !!page.backend && page.backend.connectedToRemote
            readonly property int used: page.backend ? page.backend.kBytesUsed : 0
            readonly property int free: page.backend ? page.backend.kBytesFree : 0
            Rectangle {
                id: usageBar
                anchors.left: parent.left
                anchors.right: parent.right
                height: 8
                color: BrindletEnums.plainDark
                radius: 2
                Rectangle {
                    height: parent.height
                    radius: 2
                    color: BrindletEnums.tintBright
                    width: usage.used + usage.free > 0 ? parent.width * usage.used / (usage.used + usage.free) : 0
                }
            }
            Text {
                objectName: "playbackUsedText"
                anchors.left: parent.left
                anchors.top: usageBar.bottom
                anchors.topMargin: 4
                text: page.formatKB(usage.used) + " Used"
                color: BrindletEnums.plainMid
                font.pixelSize: 13
            }
            Text {
                objectName: "playbackFreeText"
                anchors.right: parent.right
                anchors.top: usageBar.bottom
                anchors.topMargin: 4
                text: page.formatKB(usage.free) + " Free"
                color: BrindletEnums.plainMid
                font.pixelSize: 13
            }
        }
        Row {
            id: leftButtons
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            spacing: 10
            BrindletButton {
                objectName: "uploadTracksButton"
                width: (left.width - 2 * leftButtons.spacing) / 3; height: 36
                text: "Upload Tracks"
                enabled: !!page.backend && page.backend.connectedToRemote
                onClicked: fileDialog.open()
            }
            BrindletButton {
                objectName: "deleteTrackButton"
                width: (left.width - 2 * leftButtons.spacing) / 3; height: 36
                text: "Delete Track"
                enabled: !!page.selectedTrack
                onClicked: deleteConfirm.open()
            }
            BrindletButton {
                objectName: "deleteAllTracksButton"
                width: (left.width - 2 * leftButtons.spacing) / 3; height: 36
                text: "Delete All Tracks"
                enabled: trackList.count > 0
                onClicked: deleteAllConfirm.open()
            }
        }
    }

    // ---- right half: playing
    Item {
        id: right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width / 2 - 20

        Row {
            id: startRow
            spacing: 20
            BrindletButton {
                objectName: "startSelectedTrackButton"
                width: 200; height: 36
                text: "Start Selected Track"
                enabled: !!page.selectedTrack && !!page.backend && !page.backend.currentlyPlayingMaximum
                         && !page.runningOffline
                onClicked: page.backend.startPlayingTrack(mono1.checked ? 0 : 1, page.selectedTrack.uniqueIndex)
            }
            CheckBox {
                id: splitMonoBox
                objectName: "splitMonoCheckBox"
                text: "Split Mono"
                visible: !!page.backend && page.backend.supportsSplitMono
                checked: !!page.backend && page.backend.splitMono
                // The box always shows the unit's setting; a click asks for the other one.
                onClicked: {
                    var wanted = checked
                    checked = Qt.binding(function () { return !!page.backend && page.backend.splitMono })
                    if (page.backend.currentlyPlayingCount > 0) {
                        splitMonoConfirm.wanted = wanted
                        splitMonoConfirm.open()
                    } else {
                        page.backend.splitMono = wanted
                    }
                }
            }
        }
        Row {
            id: monoRow
            anchors.top: startRow.bottom
            anchors.topMargin: 10
            spacing: 10
            visible: !!page.backend && page.backend.splitMono
            Text {
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: "Mono mode: "
                color: BrindletEnums.plainBright
                font.pixelSize: 14
            }
            RadioButton { id: mono1; objectName: "mono1Radio"; text: "Mono 1"; checked: true }
            RadioButton { objectName: "mono2Radio"; text: "Mono 2" }
        }
        Text {
            id: playingTitle
            anchors.top: monoRow.bottom
            anchors.topMargin: 20
            text: "Currently playing"
            color: BrindletEnums.plainBright
            font.pixelSize: 16
        }
        Text {
            anchors.top: playingTitle.bottom
            anchors.topMargin: 10
            visible: !!page.backend && page.backend.currentlyPlayingCount === 0
            text: "Nothing is playing"
            color: BrindletEnums.plainDim
            font.pixelSize: 14
        }
        Column {
            id: playingColumn
            anchors.top: playingTitle.bottom
            anchors.topMargin: 10
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 6
            Repeater {
                model: page.backend ? page.backend.currentlyPlaying : null
                delegate: Row {
                    objectName: "playingSlot" + index
                    spacing: 10
                    visible: playState !== 2   // not idle
                    Text {
                        width: 260
                        height: 36
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        color: BrindletEnums.plainBright
                        font.pixelSize: 14
                        text: (page.backend && page.backend.splitMono ? (channel === 0 ? "Mono 1" : "Mono 2") : "Stereo")
                              + " - " + name
                    }
                    // Play/pause shows the slot's state: the play image while it plays.
                    BrindletButton {
                        objectName: "playPauseButton" + index
                        width: 44; height: 36
                        onClicked: page.backend.currentlyPlaying.get(index).playPause()
                        Image {
                            anchors.centerIn: parent
                            width: 26; height: 26
                            source: playState === 0 ? "qrc:/PlaybackPlay.png" : "qrc:/PlaybackPause.png"
                        }
                    }
                    BrindletButton {
                        objectName: "stopButton" + index
                        width: 44; height: 36
                        onClicked: page.backend.currentlyPlaying.get(index).stop()
                        Image {
                            anchors.centerIn: parent
                            width: 26; height: 26
                            source: "qrc:/PlaybackStop.png"
                        }
                    }
                }
            }
        }
        // Upload progress.
        Column {
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 6
            readonly property real progress: page.backend ? page.backend.fileProgress : 0
            readonly property int remaining: page.backend ? page.backend.filesRemaining : 0
            Text {
                objectName: "uploadProgressText"
                visible: parent.remaining > 0 || parent.progress !== 0
                text: page.uploadText(parent.remaining)
                color: BrindletEnums.plainBright
                font.pixelSize: 14
            }
            ProgressBar {
                objectName: "uploadProgressBar"
                width: parent.width
                visible: parent.progress !== 0
                value: parent.progress
            }
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "uploadTracksFileDialog"
        title: "Select audio files to upload"
        selectExisting: true
        selectMultiple: true
        folder: shortcuts.home
        nameFilters: [page.backend && page.backend.supportsFLAC ? "Audio files (*.wav *.mp3 *.flac)" : "Audio files (*.wav *.mp3)"]
        onAccepted: if (page.backend) page.backend.uploadFiles(fileUrls)
    }
    BrindletConfirmDialog {
        id: deleteConfirm
        objectName: "deleteTrackConfirm"
        messageText: "Delete track?"
        onOk: if (page.selectedTrack) page.backend.deleteTrack(page.selectedTrack.uniqueIndex)
    }
    BrindletConfirmDialog {
        id: deleteAllConfirm
        objectName: "deleteAllTracksConfirm"
        messageText: "Delete all tracks?"
        onOk: page.backend.deleteAllTracks()
    }
    BrindletConfirmDialog {
        id: splitMonoConfirm
        objectName: "splitMonoConfirm"
        property bool wanted: false
        messageText: "Confirm Split Mono change: This will stop all tracks currently playing"
        onOk: page.backend.splitMono = wanted
    }
    BrindletWarningDialog {
        id: noSpaceWarning
        objectName: "notEnoughSpaceWarning"
        messageText: "Not enough space available to upload selected files"
    }
}
