import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtQuick.Controls.Material.impl 2.15

// A tab button of the Material style without its ripple where Qt Quick draws in software (no
// graphics device): there the ripple of a clicked tab is drawn as a large grey disc in the
// window's top-left corner, over the pages and the dialogs, for seconds. A plain highlight
// takes its place while the button is hovered, focused or held.
TabButton {
    id: control
    readonly property bool softwareScene: GraphicsInfo.api === GraphicsInfo.Software
    readonly property bool highlighted: control.down || control.visualFocus || control.hovered

    background: Item {
        implicitHeight: control.Material.touchTarget
        Ripple {
            anchors.fill: parent
            visible: !control.softwareScene
            clip: true
            pressed: control.pressed
            anchor: control
            active: control.highlighted
            color: control.Material.rippleColor
        }
        Rectangle {
            objectName: "tabButtonHighlight"
            anchors.fill: parent
            visible: control.softwareScene && control.highlighted
            color: control.Material.rippleColor
        }
    }
}
