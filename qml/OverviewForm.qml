// The Assign page: I/O patchbay, crosspoints, control groups and monitoring. The first two
// are loaded only while connected; every connection change selects the first tab.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import BrindletComponents 1.0

Item {
    id: overview

    property alias tabBarIndex: assignTabBar.currentIndex
    readonly property bool connected: systemManager.connectedToUnit

    function contextualHelpString() {
        if (assignTabBar.currentIndex === 3)
            return "Assign.htm#Assign.Monitoring"
        var page = [ioLoader.item, xpointsForm, groupsForm][assignTabBar.currentIndex]
        return page && typeof page.contextualHelpString === "function" ? page.contextualHelpString() : ""
    }

    Connections {
        target: systemManager
        function onConnectionStatusChanged() { assignTabBar.currentIndex = 0 }
    }

    TabBar {
        id: assignTabBar
        objectName: "assignTabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        TabButton { text: "I/O Patchbay" }
        TabButton { text: "XPoints" }
        TabButton { text: "Control Groups" }
        TabButton { text: "Monitoring" }
    }

    StackLayout {
        anchors.top: assignTabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: assignTabBar.currentIndex
        Loader {
            id: ioLoader
            objectName: "ioPatchbayLoader"
            active: overview.connected
            source: "qrc:/IOForm.qml"
        }
        Loader {
            id: xpointsLoader
            objectName: "xpointsLoader"
            active: overview.connected
            sourceComponent: Component { AssignsForm { groupMode: false } }
        }
        AssignsForm {
            id: groupsForm
            objectName: "controlGroupsForm"
            groupMode: true
        }
        RTAForm {
            objectName: "monitoringForm"
        }
    }
    readonly property var xpointsForm: xpointsLoader.item
}
