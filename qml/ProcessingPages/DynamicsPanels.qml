import QtQuick 2.15
import BrindletComponents 1.0

// The four panels of a dynamics page: two columns in the ratio 3:5 of the width, each split
// 3:1 in height. The pages put their controls into the panels through the aliases.
Item {
    id: panels
    readonly property real spacing: BrindletEnums.panelSpacing
    readonly property real leftWidth: (width - spacing) * 0.375
    readonly property real rightWidth: (width - spacing) * 0.625
    readonly property real topHeight: (height - spacing) * 0.75
    readonly property real bottomHeight: (height - spacing) * 0.25
    readonly property alias topLeft: topLeftPanel
    readonly property alias bottomLeft: bottomLeftPanel
    readonly property alias topRight: topRightPanel
    readonly property alias bottomRight: bottomRightPanel

    component Panel: Rectangle {
        color: BrindletEnums.formBackground
        radius: BrindletEnums.formBackgroundRadius
        clip: true
    }
    Panel { id: topLeftPanel; x: 0; y: 0; width: panels.leftWidth; height: panels.topHeight }
    Panel {
        id: bottomLeftPanel
        x: 0; y: panels.topHeight + panels.spacing
        width: panels.leftWidth; height: panels.bottomHeight
    }
    Panel {
        id: topRightPanel
        x: panels.leftWidth + panels.spacing; y: 0
        width: panels.rightWidth; height: panels.topHeight
    }
    Panel {
        id: bottomRightPanel
        x: panels.leftWidth + panels.spacing; y: panels.topHeight + panels.spacing
        width: panels.rightWidth; height: panels.bottomHeight
    }
}
