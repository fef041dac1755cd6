// The Channels page's control-group tab: the group strips on the channel pages' background.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: groupsForm
    objectName: "groupsForm"

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: BrindletEnums.tintDark }
            GradientStop { position: 1.0; color: BrindletEnums.background }
        }
    }
    GroupStrips {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
    }
}
