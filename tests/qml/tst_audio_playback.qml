import QtQuick 2.15
import QtTest 1.15
import BrindletComponents 1.0

// The playback page's "currently playing" rows on a small stand-in of its backend: a row per
// slot that is not idle, with the channel and the track's name, a play/pause button whose
// image shows the slot's state (the play image while it plays, the pause image while it is
// paused) and a stop button.
Item {
    id: root
    width: 1024; height: 700

    property var hoveredControl: null
    property var pressedControl: null
    function brindletComponentSetHovered(item) { hoveredControl = item }
    function brindletComponentCancelHovered(item) { if (hoveredControl === item) hoveredControl = null }
    function brindletComponentSetPressed(item) { pressedControl = item }
    function brindletComponentCancelPressed(item) { if (pressedControl === item) pressedControl = null }
    function mainWindowWidth() { return root.width }
    function mainWindowHeight() { return root.height }
    function mapToMainWindow(item, x, y) { return item.mapToItem(root, x, y) }

    QtObject {
        id: backend
        property var trackList: ListModel {}
        // Slots as the unit reports them: 0 playing, 1 paused, 2 idle.
        property var currentlyPlaying: ListModel {
            ListElement { name: "Doorbell.wav"; channel: 0; playState: 0 }
            ListElement { name: "Chime.mp3"; channel: 1; playState: 2 }
        }
        property int currentlyPlayingCount: 1
        property bool currentlyPlayingMaximum: false
        property bool connectedToRemote: true
        property bool splitMono: false
        property bool supportsSplitMono: true
        property bool supportsFLAC: false
        property real fileProgress: 0
        property int filesRemaining: 0
        property int kBytesFree: 1000
        property int kBytesUsed: 0
        function diskUsageText(kb) { return kb + "kB" }
        function uploadFiles(urls) {}
        function deleteTrack(i) {}
        function deleteAllTracks() {}
        function startPlayingTrack(channel, track) {}
    }
    QtObject {
        id: manager
        property bool connectedToUnit: true
        property bool isRunningOffline: false
        property var audioPlaybackBackend: backend
        signal forceCloseAllPopups()
    }

    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/AudioPlayback.qml"
        onLoaded: item.manager = manager
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function imageOf(button) {
        for (var i = 0; i < button.children.length; ++i)
            if (button.children[i].source !== undefined && String(button.children[i].source).indexOf("Playback") >= 0)
                return button.children[i]
        return null
    }

    TestCase {
        name: "AudioPlayback"
        when: windowShown

        function test_playingRowsShowTheSlotsStateInTheirImages() {
            compare(loader.status, Loader.Ready)
            var row0 = find(loader.item, "playingSlot0")
            var row1 = find(loader.item, "playingSlot1")
            verify(row0 && row1)
            verify(row0.visible)
            verify(!row1.visible, "an idle slot has no row")

            var playPause = find(row0, "playPauseButton0")
            var stop = find(row0, "stopButton0")
            verify(playPause && stop)
            var image = imageOf(playPause)
            verify(image)
            compare(String(image.source), "qrc:/PlaybackPlay.png")
            tryCompare(image, "status", Image.Ready)
            compare(String(imageOf(stop).source), "qrc:/PlaybackStop.png")
            tryCompare(imageOf(stop), "status", Image.Ready)

            backend.currentlyPlaying.setProperty(0, "playState", 1)
            compare(String(image.source), "qrc:/PlaybackPause.png")
            tryCompare(image, "status", Image.Ready)

            backend.currentlyPlaying.setProperty(0, "playState", 2)
            verify(!row0.visible, "a stopped slot's row goes")
        }
    }
}
