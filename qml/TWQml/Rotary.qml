import QtQuick 2.15
import UISettingsSingleton 1.0

// A rotary knob on a continuous-controller driver: a glowing base, a dial turned by the value,
// optional value arc and tick marks; the mouse turns it (one degree per pixel) when
// enableMouseControl is set.
Item {
    id: rotary

    property var driver: null
    property real scaleFactor: 1.0
    property bool havePermission: true
    property var popupParent
    property alias mouseAreaAlias: mouseArea

    property real currentValue: driver ? driver.value : 0
    property bool tftConnectable: false
    property bool enableMouseControl: false
    property bool displayAsConnected: {
        if (!UISettings.enableDisplayAsConnected)
            return false
        if (enableMouseControl)
            return mouseArea.pressed
        if (tftConnectable)
            return driver ? driver.displayAsConnected === true : false
        return false
    }
    property bool drawArc: false
    property bool drawTicks: false
    property real zeroTick: (drawTicks && driver && driver.zeroValue !== undefined) ? driver.zeroValue : 0

    property string style: "GREY"
    property string baseOffImageSource: "image://graphicsfactory/ROTARY*GLOW*" + style + "*OFF*"
    property string baseOnImageSource: "image://graphicsfactory/ROTARY*GLOW*" + style + "*ON*"
    property string disabledImageSource: "image://graphicsfactory/ROTARY*GLOW*" + style + "*DISABLED*"
    property string dialImageSource: "image://graphicsfactory/ROTARY_DIAL*DEFAULT"

    property real minRotation: -135.0
    property real maxRotation: 135.0
    property real totalRotation: maxRotation - minRotation
    property real potRotation: currentValue * totalRotation + minRotation
    property real glowRadius: 10 * scaleFactor

    implicitWidth: 50 * scaleFactor
    implicitHeight: 50 * scaleFactor

    // The press that a mouse drag turns from.
    property real _pressX: 0
    property real _pressY: 0
    property real _startRotation: 0
    property bool _turning: false

    function _call(name) {
        if (driver && typeof driver[name] === "function")
            driver[name]()
    }

    onTftConnectableChanged: {
        if (!tftConnectable && driver && driver.displayAsConnected === true)
            _call("requestToggleExternalControl")
    }

    Image {
        id: base
        anchors.centerIn: parent
        width: rotary.width + 2 * rotary.glowRadius
        height: rotary.height + 2 * rotary.glowRadius
        sourceSize: Qt.size(Math.max(1, width - 2 * rotary.scaleFactor), Math.max(1, height - 2 * rotary.scaleFactor))
        fillMode: Image.Pad
        source: !rotary.enabled ? rotary.disabledImageSource
                                : (rotary.displayAsConnected ? rotary.baseOnImageSource : rotary.baseOffImageSource)
    }

    Image {
        id: dial
        anchors.centerIn: parent
        width: Math.max(1, base.sourceSize.width - 2 * rotary.scaleFactor - 2 * rotary.glowRadius)
        height: Math.max(1, base.sourceSize.height - 2 * rotary.scaleFactor - 2 * rotary.glowRadius)
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectFit
        source: rotary.dialImageSource
        rotation: rotary.potRotation
    }

    Canvas {
        id: ticks
        visible: rotary.drawTicks
        anchors.fill: base
        property var angles: [rotary.minRotation, rotary.zeroTick * rotary.totalRotation + rotary.minRotation,
                              rotary.maxRotation]
        onAnglesChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var r = width / 2 - rotary.glowRadius - 1
            ctx.strokeStyle = "#303030"
            ctx.lineWidth = 2 * rotary.scaleFactor
            for (var i = 0; i < angles.length; ++i) {
                var a = angles[i] * Math.PI / 180
                var s = Math.sin(a), c = -Math.cos(a)
                ctx.beginPath()
                ctx.moveTo(width / 2 + (r + 2 * rotary.scaleFactor) * s, height / 2 + (r + 2 * rotary.scaleFactor) * c)
                ctx.lineTo(width / 2 + (r + 8 * rotary.scaleFactor) * s, height / 2 + (r + 8 * rotary.scaleFactor) * c)
                ctx.stroke()
            }
        }
    }

    Canvas {
        id: arc
        visible: rotary.drawArc
        anchors.fill: parent
        anchors.margins: -(rotary.glowRadius - rotary.scaleFactor)
        property real to: rotary.potRotation
        property bool lit: rotary.enabled
        onToChanged: requestPaint()
        onLitChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var radius = width / 2 - 3 * rotary.scaleFactor
            if (radius <= 0)
                return
            ctx.strokeStyle = lit ? "red" : "#C0C0C0"
            ctx.lineWidth = 3 * rotary.scaleFactor
            ctx.beginPath()
            // Canvas angles run from three o'clock; ours from twelve.
            ctx.arc(width / 2, height / 2, radius, (rotary.minRotation - 90) * Math.PI / 180,
                    (to - 90) * Math.PI / 180, to < rotary.minRotation)
            ctx.stroke()
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        anchors.margins: rotary.glowRadius
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: rotary.enableMouseControl
        enabled: rotary.havePermission

        onClicked: {
            if (rotary.tftConnectable && rotary.enabled)
                rotary._call("requestToggleExternalControl")
        }
        onPressed: {
            if (!rotary.enableMouseControl || !rotary.enabled)
                return
            rotary._pressX = mouse.x
            rotary._pressY = mouse.y
            rotary._startRotation = rotary.potRotation
            rotary._turning = false
            rotary._call("requstDisplayAsConnectedToExternalControl")
        }
        onReleased: {
            if (!rotary.enableMouseControl || !rotary.enabled)
                return
            rotary._turning = false
            rotary._call("requstDisplayAsDisconnectedFromExternalControl")
        }
        onPositionChanged: {
            if (!pressed || !rotary.enableMouseControl || !rotary.enabled)
                return
            var dx = mouse.x - rotary._pressX
            var dy = mouse.y - rotary._pressY
            if (!rotary._turning && Math.abs(dx) <= 1 && Math.abs(dy) <= 1)
                return
            rotary._turning = true
            var r = Math.min(rotary.maxRotation, Math.max(rotary.minRotation, rotary._startRotation + dx - dy))
            if (rotary.driver && rotary.totalRotation !== 0)
                rotary.driver.SetValue((r - rotary.minRotation) / rotary.totalRotation)
        }
    }

    readonly property alias _permissionPopup: permissionBlocker.popup

    PermissionBlocker {
        id: permissionBlocker
        anchors.fill: parent
        active: !rotary.havePermission
        popupParent: rotary.popupParent
    }
}
