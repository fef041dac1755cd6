import QtQuick 2.15

// Takes the clicks over a control whose user lacks permission and explains why in a message
// popup shown inside popupParent.
MouseArea {
    id: blocker
    property bool active: false
    property var popupParent
    property var popup: null

    visible: active
    enabled: active
    acceptedButtons: Qt.AllButtons
    preventStealing: true

    onClicked: show()

    function show() {
        if (!popupParent) {
            console.log("popupParent is undefined!")
            return null
        }
        var component = Qt.createComponent("qrc:/qml/PopupMessage.qml")
        if (component.status !== Component.Ready) {
            console.log(component.errorString())
            return null
        }
        popup = component.createObject(popupParent, {
            title: "User Permissions",
            text: "Current user does not have permission to modify these settings",
            icon: "WARNING",
            blocking: true,
            buttons: ["OK"],
            closeButton: false
        })
        popup.closed.connect(function() { popup.destroy(); popup = null })
        popup.open()
        return popup
    }
}
