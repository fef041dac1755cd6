import QtQuick 2.15

// Ganged editing: with Control held while a member is hovered, one member's change is
// broadcast to all members.
QtObject {
    id: master
    signal masterActiveCleared()
    signal masterRealChanged(real value)
    signal masterIntChanged(int value)
    signal masterBoolChanged(bool value)

    property bool anyChildHovered: false
    readonly property bool controlKeyDown: (typeof systemManager !== "undefined" && systemManager) ? !!systemManager.controlKeyDown : false
    readonly property bool masterActive: anyChildHovered && controlKeyDown

    function setRealValue(v) { if (masterActive) masterRealChanged(v) }
    function setIntValue(v) { masterIntChanged(v) }
    function setBoolValue(v) { masterBoolChanged(v) }
    function childHoveredChanged(h) {
        if (h) {
            anyChildHovered = true
        } else {
            anyChildHovered = false
            masterActiveCleared()
        }
    }
}
