// The PEQ page of an input, a zone or an EQ form: the response graph of the eight bands on top
// and, below it, the band choice and the selected band's type, frequency, width or Q and gain.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0
import TWQml 2.0

Item {
    id: form
    objectName: "peqForm"
    width: 800
    height: 490

    property alias driver: graph.driver
    property alias bandList: graph.bandList
    readonly property alias graph: graph
    readonly property var selectedBandDrivers: driver && driver.bands && graph.selectedBandIndex >= 0
                                               && graph.selectedBandIndex < driver.bands.length
                                               ? driver.bands[graph.selectedBandIndex] : null
    // The form's type choices, in the order of the band drivers' peqTypeValue.
    readonly property var typeChoices: ["Bell", "Bell Const Q", "LF Shelf", "HF Shelf", "LPass", "HPass", "Notch"]
    readonly property int typeChoice: selectedBandDrivers ? selectedBandDrivers.peqTypeValue : -1
    readonly property bool noSelection: !selectedBandDrivers

    PEQBrindlet {
        id: graph
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: 500
        height: 300
        color: "#101010"
        retainBandColoursWhenBypassed: true
        bandList: [
            PEQQmlBand { bandColour: BrindletEnums.peqBandColours[0] },
            PEQQmlBand { bandColour: BrindletEnums.peqBandColours[1] },
            PEQQmlBand { bandColour: BrindletEnums.peqBandColours[2] },
            PEQQmlBand { bandColour: BrindletEnums.peqBandColours[3] },
            PEQQmlBand { bandColour: BrindletEnums.peqBandColours[4] },
            PEQQmlBand { bandColour: BrindletEnums.peqBandColours[5] },
            PEQQmlBand { bandColour: BrindletEnums.peqBandColours[6] },
            PEQQmlBand { bandColour: BrindletEnums.peqBandColours[7] }
        ]
    }
    Component.onCompleted: graph.selectBand(0)

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: graph.height + 10

        Item {
            width: 250
            height: 180
            Grid {
                objectName: "peqBandButtons"
                anchors.centerIn: parent
                columns: 4
                spacing: 14
                Repeater {
                    model: 8
                    RadioButton {
                        id: bandButton
                        objectName: "peqBandButton" + index
                        readonly property color bandColour: BrindletEnums.peqBandColours[index]
                        checked: graph.selectedBandIndex === index
                        padding: 0
                        onClicked: graph.selectBand(index)
                        indicator: Rectangle {
                            implicitWidth: 26
                            implicitHeight: 26
                            radius: 13
                            border.width: 2
                            border.color: bandButton.bandColour
                            color: bandButton.pressed ? BrindletEnums.plainMid
                                                      : bandButton.hovered ? BrindletEnums.plainDark : BrindletEnums.background
                            Rectangle {
                                anchors.centerIn: parent
                                width: 14
                                height: 14
                                radius: 7
                                color: bandButton.bandColour
                                visible: bandButton.checked
                            }
                        }
                        contentItem: Item {}
                    }
                }
            }
        }

        Item {
            width: 250
            height: 180
            Column {
                y: 10
                spacing: 4
                Row {
                    height: 40
                    Text { width: 50; height: 40; text: "Type"; color: "white"; font.pixelSize: 14; verticalAlignment: Text.AlignVCenter }
                    BrindletComboBox {
                        objectName: "peqTypeCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        height: 30
                        model: form.typeChoices
                        currentIndexSource: form.typeChoice
                        onActivated: if (form.selectedBandDrivers) form.selectedBandDrivers.peqTypeValue = currentIndex
                    }
                }
                Row {
                    height: 40
                    Text { width: 50; height: 40; text: "Freq"; color: "white"; font.pixelSize: 14; verticalAlignment: Text.AlignVCenter }
                    BrindletValueEdit {
                        objectName: "peqFreqEdit"
                        width: 100
                        height: 40
                        valueType: BrindletEnums.Frequency
                        driver: form.selectedBandDrivers ? form.selectedBandDrivers.frequencyDriver : null
                    }
                }
                Row {
                    height: 40
                    visible: form.noSelection || form.typeChoice === 6
                    Text { width: 50; height: 40; text: "Width"; color: "white"; font.pixelSize: 14; verticalAlignment: Text.AlignVCenter }
                    BrindletValueEdit {
                        objectName: "peqWidthEdit"
                        width: 100
                        height: 40
                        valueType: BrindletEnums.PEQWidth
                        driver: form.selectedBandDrivers ? form.selectedBandDrivers.widthDriver : null
                    }
                }
                Row {
                    height: 40
                    visible: form.noSelection || form.typeChoice === 0 || form.typeChoice === 1
                    Text { width: 50; height: 40; text: "Q"; color: "white"; font.pixelSize: 14; verticalAlignment: Text.AlignVCenter }
                    BrindletValueEdit {
                        objectName: "peqQEdit"
                        width: 100
                        height: 40
                        valueType: BrindletEnums.PEQQ
                        driver: form.selectedBandDrivers ? form.selectedBandDrivers.widthDriver : null
                    }
                }
                Row {
                    height: 40
                    visible: form.noSelection || (form.typeChoice >= 0 && form.typeChoice <= 3)
                    Text { width: 50; height: 40; text: "Gain"; color: "white"; font.pixelSize: 14; verticalAlignment: Text.AlignVCenter }
                    BrindletValueEdit {
                        objectName: "peqGainEdit"
                        width: 100
                        height: 40
                        valueType: BrindletEnums.Gain
                        driver: form.selectedBandDrivers ? form.selectedBandDrivers.gainDriver : null
                    }
                }
            }
        }
    }
}
