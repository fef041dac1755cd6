// The e-mail notification settings of the connected unit: the SMTP server and its login, the
// sender, the one recipient and which log entries trigger a mail, and a test mail. Every field
// writes straight into the backend's settings; OK applies them to the unit, Cancel (after
// asking, when something changed) puts them back as the unit last had them.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import ThemeColours 1.0

BrindletPopup {
    id: emailNotification
    objectName: "emailNotificationPopup"
    Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
    modal: true

    // The unit's e-mail notification backend while connected, else null.
    property var backend: null
    readonly property bool runningOffline: typeof systemManager !== "undefined" && !!systemManager
                                           && systemManager.isRunningOffline
    // The offline unit of this program, or a unit that said it mails nothing (an offline unit
    // in another copy of the program): no test mail is offered.
    readonly property bool sendsNoMail: runningOffline || (!!backend && !backend.unitSendsEmail)

    readonly property int textBoxWidth: 200
    readonly property int labelWidth: 110
    readonly property int rowSpacing: 40
    readonly property int itemWidth: textBoxWidth + labelWidth
    readonly property int textLength: backend ? backend.maxEmailAddressStringLength : 64
    readonly property int passwordLength: backend ? backend.maxEmailPasswordStringLength : 64

    width: 750
    height: 570
    parent: Overlay.overlay
    anchors.centerIn: parent
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

    function finish(apply) {
        if (!backend) {
            close()
            return
        }
        backend.testEmailStatus = ""
        if (apply) {
            backend.applyUnitSettings()
            close()
        } else if (backend.settingsChanged()) {
            discardConfirm.open()
        } else {
            close()
        }
    }

    component Label: Text {
        width: emailNotification.labelWidth
        height: 30
        verticalAlignment: Text.AlignVCenter
        color: BrindletEnums.plainBright
        font.pixelSize: 14
    }
    // A text field of the backend, written back as the user types.
    component SettingEdit: BrindletTextEdit {
        property string setting: ""
        width: emailNotification.itemWidth
        height: 30
        labelWidth: emailNotification.labelWidth
        boxWidth: emailNotification.textBoxWidth
        warningWidth: 0
        maximumLength: emailNotification.textLength
        enabled: !!emailNotification.backend
        text: emailNotification.backend ? emailNotification.backend[setting] : ""
        onTextChanged: if (emailNotification.backend && emailNotification.backend[setting] !== text)
                           emailNotification.backend[setting] = text
    }
    // A choice of the backend's, by index.
    component SettingCombo: BrindletComboBox {
        property string setting: ""
        width: emailNotification.textBoxWidth
        height: 30
        enabled: !!emailNotification.backend
        currentIndexSource: emailNotification.backend ? emailNotification.backend[setting] : -1
        Component.onCompleted: revertToCurrentIndexSource()
        onActivated: if (emailNotification.backend) emailNotification.backend[setting] = currentIndex
    }

    contentItem: Item {
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Theme.panelGap
            spacing: 12

            Text {
                objectName: "emailConfigTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Email Configuration"
                color: BrindletEnums.plainBright
                font.pixelSize: 20
            }
            Row {
                spacing: emailNotification.rowSpacing
                SettingEdit { objectName: "smtpServerEdit"; label: "SMTP Server"; setting: "smtpAddressString" }
                Row {
                    width: emailNotification.itemWidth
                    Label { text: "Port" }
                    SpinBox {
                        id: portBox
                        objectName: "smtpPortSpinBox"
                        width: 120
                        height: 30
                        topPadding: 0
                        bottomPadding: 0
                        font.pixelSize: 14
                        from: 0
                        to: 65535
                        stepSize: 1
                        editable: true
                        enabled: !!emailNotification.backend
                        // Port numbers read without group separators.
                        textFromValue: function(value) { return String(value) }
                        valueFromText: function(text) { return parseInt(text) || 0 }
                        value: emailNotification.backend ? emailNotification.backend.smtpPort : 465
                        onValueModified: if (emailNotification.backend) emailNotification.backend.smtpPort = value
                    }
                }
            }
            Row {
                spacing: emailNotification.rowSpacing
                Row {
                    width: emailNotification.itemWidth
                    Label { text: "Connection" }
                    SettingCombo { objectName: "connectionTypeCombo"; setting: "connectionType"; model: ["TCP", "VEV", "TLS"] }
                }
                Row {
                    width: emailNotification.itemWidth
                    Label { text: "Auth Type" }
                    SettingCombo { objectName: "authTypeCombo"; setting: "authType"; model: ["Auth Plain", "Auth Login"] }
                }
            }
            Row {
                spacing: emailNotification.rowSpacing
                SettingEdit { objectName: "loginNameEdit"; label: "Login name"; setting: "loginName" }
                SettingEdit {
                    objectName: "passwordEdit"
                    label: "Password"
                    setting: "password"
                    echoMode: TextInput.Password
                    supportCopyPaste: false
                    maximumLength: emailNotification.passwordLength
                    enabled: !!emailNotification.backend && !emailNotification.runningOffline
                }
            }
            Row {
                spacing: emailNotification.rowSpacing
                SettingEdit { objectName: "senderEmailEdit"; label: "Sender email"; setting: "senderEmail" }
                SettingEdit { objectName: "senderNameEdit"; label: "Sender name"; setting: "senderName" }
            }
            Row {
                spacing: emailNotification.rowSpacing
                SettingEdit { objectName: "receiverEmailEdit"; label: "Recipient email"; setting: "receiverEmail" }
                SettingEdit { objectName: "receiverNameEdit"; label: "Recipient name"; setting: "receiverName" }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 480
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: BrindletEnums.plainBright
                font.pixelSize: 12
                text: "Emailing of logs is triggered when specific kinds of log entries occur, as specified in "
                      + "'Triggers' below, and can also be scheduled using the Event system"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                Label { text: "Triggers" }
                SettingCombo {
                    objectName: "triggersCombo"
                    setting: "loggingLevel"
                    model: ["None", "Errors Only", "Errors and Notifications", "All"]
                }
            }
            Text {
                objectName: "offlineEmailNote"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: emailNotification.sendsNoMail
                text: "Note that emails are not sent when running an offline unit"
                color: BrindletEnums.plainBright
                font.pixelSize: 14
            }
            BrindletButton {
                objectName: "sendTestEmailButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !emailNotification.sendsNoMail
                enabled: !!emailNotification.backend
                width: 200
                height: 30
                text: "Send Test Email"
                onClicked: emailNotification.backend.sendTestEmail()
            }
            Text {
                objectName: "testEmailStatusText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 650
                height: 4 * 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: 4
                elide: Text.ElideRight
                color: Theme.ledColours.yellow
                font.pixelSize: 11
                text: emailNotification.backend ? emailNotification.backend.testEmailStatus : ""
            }
        }
        BrindletOKCancel {
            objectName: "emailOkCancel"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.panelGap
            width: 150
            height: 30
            spacing: 30
            okButton.objectName: "emailOkButton"
            cancelButton.objectName: "emailCancelButton"
            onOk: emailNotification.finish(true)
            onCancel: emailNotification.finish(false)
        }
    }

    BrindletConfirmDialog {
        id: discardConfirm
        objectName: "emailDiscardConfirm"
        messageText: "Discard changes?"
        focusParent: null
        onOk: {
            if (emailNotification.backend)
                emailNotification.backend.revertSettings()
            emailNotification.close()
        }
    }
}
