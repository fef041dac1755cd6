import QtQuick 2.15
import Brindlet 1.0

// The name and colour editor of the selected channel or group: every edit renames at once,
// Escape puts back the name held when the driver was set; a click on a swatch sets the colour.
// A blank name is never sent: a field left blank puts back the name the edit began with.
Item {
    id: editor
    property var driver: null
    property bool isSourceName: false
    property string originalText: ""
    property string editStartName: ""
    readonly property alias input: nameInput
    readonly property int maximumLength: isSourceName ? 16 : 8

    // Letters, digits, blank and the punctuation a unit's names allow.
    readonly property var allowedCharacters: /^[A-Za-z0-9 \-=\[\]\/;',.!#$£%@~^<>&*()_+{}?:"|]*$/

    width: 166
    height: 30 + 4 + 2 * 40 + 2

    onDriverChanged: {
        originalText = driver && driver.name !== undefined ? driver.name : ""
        nameInput.text = originalText
    }

    function colourFor(index) {
        if (typeof systemManager !== "undefined" && systemManager && typeof systemManager.colourForIndex === "function")
            return systemManager.colourForIndex(index)
        return ["#ff0000", "#00ff00", "#0000ff", "#ffff00", "#ff00ff", "#00ffff", "#ff8000", "#ffffff"][index]
    }

    function _keepNameIfBlank() {
        if (nameInput.text.trim() !== "")
            return
        nameInput.text = editStartName
        if (driver)
            driver.name = editStartName
    }

    function _commit() {
        _keepNameIfBlank()
        if (driver)
            driver.name = nameInput.text
        _finish()
    }

    function _finish() {
        nameInput.focus = false
        if (editor.parent)
            editor.parent.forceActiveFocus()
    }

    Rectangle {
        id: nameBox
        width: 166
        height: 30
        color: "transparent"
        border.color: "white"
        border.width: 1

        DoubleClickThief {
            id: thief
            anchors.fill: parent
            anchors.leftMargin: 5
            anchors.rightMargin: 5
            stealDoubleClick: true
            stealRightClick: true
            onDoubleClicked: nameInput.selectAll()
            onRightMouseClicked: copyPaste.open()

            TextInput {
                id: nameInput
                anchors.fill: parent
                verticalAlignment: TextInput.AlignVCenter
                color: "white"
                font.family: "Arial"
                font.pixelSize: 18
                clip: true
                selectByMouse: true
                maximumLength: editor.maximumLength
                validator: RegularExpressionValidator { regularExpression: editor.allowedCharacters }
                onTextEdited: if (editor.driver && text.trim() !== "") editor.driver.name = text
                onActiveFocusChanged: {
                    if (activeFocus)
                        editor.editStartName = editor.driver && editor.driver.name !== undefined ? editor.driver.name : ""
                    else
                        editor._keepNameIfBlank()
                }
                Keys.onReturnPressed: editor._commit()
                Keys.onEnterPressed: editor._commit()
                Keys.onEscapePressed: {
                    text = editor.originalText
                    if (editor.driver)
                        editor.driver.name = editor.originalText
                    editor._finish()
                }
                onVisibleChanged: if (!visible) focus = false
            }
        }

        Loader {
            id: copyPasteLoader
            source: "qrc:/BrindletComponents/BrindletCopyPastePopup.qml"
            onLoaded: item.input = nameInput
        }
        QtObject {
            id: copyPaste
            function open() { if (copyPasteLoader.item) copyPasteLoader.item.open() }
        }
    }

    Grid {
        id: swatches
        y: nameBox.height + 4
        columns: 4
        spacing: 2
        Repeater {
            model: 8
            Rectangle {
                readonly property bool chosen: editor.driver ? editor.driver.colourIndex === index : false
                width: 40
                height: 40
                color: editor.colourFor(index)
                border.color: "white"
                border.width: chosen ? 4 : 1
                Rectangle {
                    visible: parent.chosen
                    x: 4; y: 4; width: 32; height: 32
                    color: "transparent"
                    border.color: "black"
                    border.width: 1
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (editor.driver) editor.driver.colourIndex = index
                }
            }
        }
    }
}
