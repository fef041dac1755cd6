// The unit's user profiles: the list, the selected user, and the administrator's edits (each
// but the comment confirmed with the administrator's password). Shown only to the administrator.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

Item {
    id: page
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var profiles: manager ? manager.userProfileManager : null
    readonly property var current: profiles ? profiles.currentUserProfile : null
    readonly property bool isAdmin: !!current && current.isAdmin
    property int selectedIndex: 0
    readonly property var selected: profiles && profiles.userProfiles && selectedIndex < profiles.userProfiles.count
                                    ? profiles.userProfiles.get(selectedIndex) : null

    function report(text) {
        if (manager && typeof manager.showMainDialog === "function")
            manager.showMainDialog(text, false)
    }

    Text {
        anchors.centerIn: parent
        visible: !page.isAdmin
        text: page.profiles ? "User profiles can only be managed by the administrator" : "No unit connected"
        color: BrindletEnums.plainMid
        font.pixelSize: 16
    }

    Row {
        visible: page.isAdmin
        anchors.fill: parent
        anchors.margins: 30
        spacing: 30

        Column {
            spacing: 10
            Text { text: "User Profiles"; color: "white"; font.pixelSize: 18 }
            BrindletListBox {
                id: profileList
                objectName: "profileList"
                width: 260; height: 420
                model: page.profiles ? page.profiles.userProfiles : null
                currentIndex: page.selectedIndex
                delegate: Text {
                    objectName: "profileLine" + index
                    width: profileList.itemWidth
                    height: 26
                    leftPadding: 6
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: model.userName + (model.isActive ? "" : " (inactive)")
                    color: model.isActive ? "white" : "red"
                    font.pixelSize: 15
                    MouseArea { anchors.fill: parent; onClicked: page.selectedIndex = index }
                }
            }
        }

        Column {
            spacing: 14
            width: 420
            Row {
                spacing: 6
                Text { text: "Selected User: "; color: "white"; font.pixelSize: 16 }
                Text {
                    objectName: "selectedUserName"
                    text: page.selected ? page.selected.userName : ""
                    textFormat: Text.PlainText
                    color: "white"; font.pixelSize: 16; font.bold: true
                }
            }
            Text {
                objectName: "selectedUserComment"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: page.selected ? page.selected.comment : ""
                color: BrindletEnums.plainMid
                font.pixelSize: 14
            }
            BrindletButton {
                objectName: "editCommentButton"
                width: 180; height: 32; text: "Edit Comment"; enabled: page.isAdmin
                onClicked: commentPopup.openFor()
            }
            BrindletButton {
                objectName: "changePasswordButton"
                width: 180; height: 32; text: "Change password"; enabled: page.isAdmin
                onClicked: passwordPopup.openFor()
            }
            BrindletButton {
                objectName: "changeUserNameButton"
                width: 180; height: 32; text: "Change User Name"; enabled: page.isAdmin
                visible: !!page.selected && !page.selected.isAdmin
                onClicked: namePopup.openFor()
            }
            BrindletButton {
                objectName: "activateUserButton"
                width: 180; height: 32; enabled: page.isAdmin
                visible: !!page.selected && !page.selected.isAdmin
                text: page.selected && page.selected.isActive ? "Deactivate user" : "Activate user"
                onClicked: activatePopup.openFor()
            }
        }
    }

    // ---- the edit dialogs

    BrindletPopup {
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 560
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        id: passwordPopup
        objectName: "passwordPopup"
        height: 300
        readonly property bool matching: newPassword.text === confirmPassword.text
        function openFor() {
            adminPassword.text = ""; newPassword.text = ""; confirmPassword.text = ""
            open()
        }
        Column {
            anchors.centerIn: parent
            spacing: 12
            Text { text: "Change password for " + (page.selected ? page.selected.userName : ""); textFormat: Text.PlainText; color: "white"; font.pixelSize: 16 }
            BrindletTextEdit { id: adminPassword; objectName: "adminPasswordField"; width: 520; label: "Admin password:"; labelWidth: 170; boxWidth: 200; maximumLength: 16; echoMode: TextInput.Password }
            BrindletTextEdit { id: newPassword; objectName: "newPasswordField"; width: 520; label: "New password:"; labelWidth: 170; boxWidth: 200; maximumLength: 16; echoMode: TextInput.Password }
            BrindletTextEdit {
                id: confirmPassword; objectName: "confirmPasswordField"; width: 520
                label: "Confirm password:"; labelWidth: 170; boxWidth: 200; warningWidth: 140; maximumLength: 16; echoMode: TextInput.Password
                invalid: !passwordPopup.matching; invalidWarning: "Passwords must match"
            }
            BrindletOKCancel {
                objectName: "passwordOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                okEnabled: passwordPopup.matching
                onOk: {
                    var done = page.profiles.changeUserPassword(page.selectedIndex, adminPassword.text, newPassword.text)
                    adminPassword.text = ""; newPassword.text = ""; confirmPassword.text = ""
                    passwordPopup.close()
                    if (!done)
                        page.report("Failed to change password (admin password incorrect)")
                }
                onCancel: passwordPopup.close()
            }
        }
    }

    BrindletPopup {
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 560
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        id: namePopup
        objectName: "namePopup"
        height: 260
        readonly property string problem: newName.text.length === 0 ? "User name cannot be blank"
                                          : (page.profiles && !page.profiles.verifyNewUserName(page.selectedIndex, newName.text)
                                             ? "User name already in use" : "")
        function openFor() {
            newName.text = page.selected ? page.selected.userName : ""
            nameAdminPassword.text = ""
            open()
        }
        Column {
            anchors.centerIn: parent
            spacing: 12
            Text { text: "Change User Name"; color: "white"; font.pixelSize: 16 }
            BrindletTextEdit {
                id: newName; objectName: "newUserNameField"; width: 520
                label: "New user name:"; labelWidth: 170; boxWidth: 200; warningWidth: 150; maximumLength: 16
                invalid: namePopup.problem.length > 0; invalidWarning: namePopup.problem
            }
            BrindletTextEdit { id: nameAdminPassword; objectName: "nameAdminPasswordField"; width: 520; label: "Admin password:"; labelWidth: 170; boxWidth: 200; maximumLength: 16; echoMode: TextInput.Password }
            BrindletOKCancel {
                objectName: "nameOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                okEnabled: namePopup.problem.length === 0
                onOk: {
                    var done = page.profiles.changeUserName(page.selectedIndex, nameAdminPassword.text, newName.text)
                    nameAdminPassword.text = ""
                    namePopup.close()
                    if (!done)
                        page.report("Failed to change user name (admin password incorrect)")
                }
                onCancel: namePopup.close()
            }
        }
    }

    BrindletPopup {
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 560
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        id: activatePopup
        objectName: "activatePopup"
        height: 220
        property bool activating: true
        function openFor() {
            activating = !(page.selected && page.selected.isActive)
            activateAdminPassword.text = ""
            open()
        }
        Column {
            anchors.centerIn: parent
            spacing: 12
            Text {
                objectName: "activateText"
                text: (activatePopup.activating ? "Confirm Activate User '" : "Confirm Deactivate User '")
                      + (page.selected ? page.selected.userName : "") + "'"
                textFormat: Text.PlainText
                color: "white"; font.pixelSize: 16
            }
            BrindletTextEdit { id: activateAdminPassword; objectName: "activateAdminPasswordField"; width: 520; label: "Admin password:"; labelWidth: 170; boxWidth: 200; maximumLength: 16; echoMode: TextInput.Password }
            BrindletOKCancel {
                objectName: "activateOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: {
                    var activating = activatePopup.activating
                    var done = page.profiles.setUserActive(page.selectedIndex, activateAdminPassword.text, activating)
                    activateAdminPassword.text = ""
                    activatePopup.close()
                    if (!done)
                        page.report("Failed to " + (activating ? "activate" : "deactivate") + " user (Admin password incorrect)")
                }
                onCancel: activatePopup.close()
            }
        }
    }

    BrindletPopup {
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 560
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        id: commentPopup
        objectName: "commentPopup"
        height: 240
        function openFor() {
            commentField.text = page.selected ? page.selected.comment : ""
            open()
        }
        Column {
            anchors.centerIn: parent
            spacing: 12
            Text { text: "Edit Comment"; color: "white"; font.pixelSize: 16 }
            Rectangle {
                width: 500; height: 90
                color: "transparent"; border.color: "white"; border.width: 1
                TextArea {
                    id: commentField
                    objectName: "commentField"
                    anchors.fill: parent
                    anchors.margins: 4
                    wrapMode: TextEdit.Wrap
                    color: "white"
                    font.pixelSize: 14
                    background: null
                    // Longer input is refused while typing.
                    onTextChanged: if (length > 154) remove(154, length)
                }
            }
            BrindletOKCancel {
                objectName: "commentOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: {
                    page.profiles.changeComment(page.selectedIndex, commentField.text)
                    commentPopup.close()
                }
                onCancel: commentPopup.close()
            }
        }
    }
}
