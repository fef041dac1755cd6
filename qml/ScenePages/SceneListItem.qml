// One row of the preset list: the number and name, and on the right the icons of what the
// preset holds (recall scope that recalls nothing, last recalled, embedded recalls, track
// playback, external control, data).
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: item
    property var scene: null
    property bool selected: false
    property bool lastSceneRecalled: false

    height: 26
    color: selected ? BrindletEnums.tintDark : BrindletEnums.background

    Text {
        id: label
        objectName: "sceneLabel"
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.right: icons.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        font.pixelSize: 16
        color: item.selected ? BrindletEnums.plainBright : BrindletEnums.plainMid
        text: item.scene ? (item.scene.sceneNumber + 1) + ": " + item.scene.name : ""
    }

    Row {
        id: icons
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        component RowIcon: Image {
            width: 18
            height: 18
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        }
        RowIcon {
            objectName: "recallsNothingIcon"
            source: "qrc:/RecallsNothingWarning.svg"
            visible: !!item.scene && item.scene.hasAllFiltersSet && item.scene.hasData
        }
        RowIcon {
            objectName: "lastRecalledIcon"
            source: "qrc:/Recall_Icon2.svg"
            visible: item.lastSceneRecalled
        }
        RowIcon {
            objectName: "embeddedRecallIcon"
            source: "qrc:/Embed_Icon.svg"
            visible: !!item.scene && item.scene.hasEmbeddedRecall
        }
        RowIcon {
            objectName: "trackPlaybackIcon"
            source: "qrc:/TrackPlayback.svg"
            visible: !!item.scene && item.scene.hasTrackPlayback
        }
        RowIcon {
            objectName: "externalControlIcon"
            height: 22
            source: "qrc:/ExtIPControl.svg"
            visible: !!item.scene && item.scene.hasExternalControl
        }
        RowIcon {
            objectName: "hasDataIcon"
            source: "qrc:/Tick_Icon.svg"
            visible: !!item.scene && item.scene.hasData
        }
    }
}
