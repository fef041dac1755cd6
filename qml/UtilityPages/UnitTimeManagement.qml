// The connected unit's date and time: both clocks shown live while the page is visible, shifts
// by an hour, a sync to this computer's time (through the main window's confirmation) and an
// editor with a month calendar and hour, minute and second lists.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import BrindletComponents 1.0

Item {
    id: page
    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var dateTime: manager ? manager.dateTimeManager : null
    implicitWidth: 640
    implicitHeight: 380

    function setLive(on) {
        if (dateTime && dateTime.liveUpdatesActive !== undefined)
            dateTime.liveUpdatesActive = on
    }
    onVisibleChanged: setLive(visible)
    onDateTimeChanged: setLive(visible)
    Component.onCompleted: setLive(visible)
    Component.onDestruction: setLive(false)

    Column {
        anchors.centerIn: parent
        spacing: 18
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Unit Time"; color: "white"; font.pixelSize: 20 }
        Text {
            objectName: "localTimeText"
            text: "Local time: " + (page.dateTime ? page.dateTime.localTimeString : "")
            textFormat: Text.PlainText; color: "white"; font.pixelSize: 16; font.family: "monospace"
        }
        Text {
            objectName: "unitTimeText"
            text: "Unit  time: " + (page.dateTime ? page.dateTime.unitTimeString : "")
            textFormat: Text.PlainText; color: "white"; font.pixelSize: 16; font.family: "monospace"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            BrindletButton {
                objectName: "unitTimeMinusButton"
                width: 140; height: 32; text: "Unit Time -1Hr"; enabled: !!page.dateTime
                onClicked: page.dateTime.adjustUnitTimeByHours(-1)
            }
            BrindletButton {
                objectName: "unitTimePlusButton"
                width: 140; height: 32; text: "Unit Time +1Hr"; enabled: !!page.dateTime
                onClicked: page.dateTime.adjustUnitTimeByHours(1)
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            BrindletButton {
                objectName: "syncUnitTimeButton"
                width: 140; height: 32; text: "Sync Unit Time"; enabled: !!page.dateTime
                onClicked: {
                    var window = page.Window.window
                    if (window && typeof window.openConfirmSyncTime === "function")
                        window.openConfirmSyncTime(false)
                    else if (page.manager)
                        page.manager.syncUnitToLocalTime()
                }
            }
            BrindletButton {
                objectName: "editUnitTimeButton"
                width: 140; height: 32; text: "Edit Unit Time"; enabled: !!page.dateTime
                onClicked: editor.openFor()
            }
        }
    }

    // A line of the editor's two-digit lists.
    Component {
        id: timeLine
        Text {
            width: ListView.view ? ListView.view.width : 40; height: 24
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
            text: (index < 10 ? "0" : "") + index
            color: "white"; font.pixelSize: 14
            MouseArea { anchors.fill: parent; onClicked: parent.ListView.view.currentIndex = index }
        }
    }

    BrindletPopup {
        id: editor
        objectName: "editUnitTimePopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 620; height: 420
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        property int year: 2024
        property int month: 1      // 1-12
        property int day: 1
        readonly property int daysInMonth: new Date(year, month, 0).getDate()
        // Monday first.
        readonly property int firstWeekday: (new Date(year, month - 1, 1).getDay() + 6) % 7
        readonly property var monthNames: ["January", "February", "March", "April", "May", "June", "July",
                                           "August", "September", "October", "November", "December"]
        function openFor() {
            year = page.dateTime.year > 0 ? page.dateTime.year : new Date().getFullYear()
            month = page.dateTime.month > 0 ? page.dateTime.month : 1
            day = page.dateTime.day > 0 ? page.dateTime.day : 1
            hourListBox.currentIndex = page.dateTime.hour
            minuteListBox.currentIndex = page.dateTime.minute
            secondListBox.currentIndex = page.dateTime.second
            hourListBox.view.positionViewAtIndex(hourListBox.currentIndex, ListView.Center)
            minuteListBox.view.positionViewAtIndex(minuteListBox.currentIndex, ListView.Center)
            secondListBox.view.positionViewAtIndex(secondListBox.currentIndex, ListView.Center)
            open()
        }
        function shiftMonth(by) {
            var m = month - 1 + by
            year += Math.floor(m / 12)
            month = ((m % 12) + 12) % 12 + 1
            day = Math.min(day, daysInMonth)
        }

        Column {
            anchors.centerIn: parent
            spacing: 14
            Text { text: "Edit Unit Time"; color: "white"; font.pixelSize: 18 }
            Row {
                spacing: 30
                Column {
                    spacing: 6
                    Row {
                        spacing: 8
                        BrindletButton { objectName: "previousMonthButton"; width: 30; height: 28; text: "<"; onClicked: editor.shiftMonth(-1) }
                        Text {
                            width: 180; height: 28
                            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                            text: editor.monthNames[editor.month - 1] + " " + editor.year
                            color: "white"; font.pixelSize: 15
                        }
                        BrindletButton { objectName: "nextMonthButton"; width: 30; height: 28; text: ">"; onClicked: editor.shiftMonth(1) }
                    }
                    Grid {
                        columns: 7
                        spacing: 2
                        Repeater {
                            model: ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]
                            Text { width: 34; height: 22; text: modelData; color: BrindletEnums.plainMid; font.pixelSize: 12; horizontalAlignment: Text.AlignHCenter }
                        }
                        Repeater {
                            model: 42
                            Rectangle {
                                readonly property int dayNumber: index - editor.firstWeekday + 1
                                readonly property bool inMonth: dayNumber >= 1 && dayNumber <= editor.daysInMonth
                                width: 34; height: 24
                                color: inMonth && dayNumber === editor.day ? BrindletEnums.tintMid : "transparent"
                                Text {
                                    anchors.centerIn: parent
                                    visible: parent.inMonth
                                    text: parent.dayNumber
                                    color: "white"; font.pixelSize: 13
                                }
                                MouseArea { anchors.fill: parent; enabled: parent.inMonth; onClicked: editor.day = parent.dayNumber }
                            }
                        }
                    }
                    Row {
                        spacing: 16
                        Text { objectName: "dayReadout"; text: "Day: " + editor.day; color: "white"; font.pixelSize: 14 }
                        Text { objectName: "monthReadout"; text: "Month: " + editor.month; color: "white"; font.pixelSize: 14 }
                        Text { objectName: "yearReadout"; text: "Year: " + editor.year; color: "white"; font.pixelSize: 14 }
                    }
                }
                Row {
                    spacing: 8
                    Column {
                        spacing: 4
                        Text { text: "Hour"; color: BrindletEnums.plainMid; font.pixelSize: 12 }
                        BrindletListBox { id: hourListBox; objectName: "hourList"; width: 66; height: 240; model: 24; delegate: timeLine }
                    }
                    Column {
                        spacing: 4
                        Text { text: "Min"; color: BrindletEnums.plainMid; font.pixelSize: 12 }
                        BrindletListBox { id: minuteListBox; objectName: "minuteList"; width: 66; height: 240; model: 60; delegate: timeLine }
                    }
                    Column {
                        spacing: 4
                        Text { text: "Sec"; color: BrindletEnums.plainMid; font.pixelSize: 12 }
                        BrindletListBox { id: secondListBox; objectName: "secondList"; width: 66; height: 240; model: 60; delegate: timeLine }
                    }
                }
            }
            BrindletOKCancel {
                objectName: "editTimeOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: {
                    page.dateTime.setUnitDateTime(editor.year, editor.month, editor.day, hourListBox.currentIndex,
                                                  minuteListBox.currentIndex, secondListBox.currentIndex)
                    editor.close()
                }
                onCancel: editor.close()
            }
        }
    }
}
