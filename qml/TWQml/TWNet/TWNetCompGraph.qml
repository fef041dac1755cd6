import QtQuick 2.15
import TWDrivers 1.0
import ".."

// The compressor graph with drivers of its own: the threshold driver's position runs over
// minThresholdDb..maxThresholdDb, the ratio driver's over 1..maxRatio; dragging the handle
// writes the threshold.
CompGraph {
    id: graph
    property alias thresholdObjectName: thresholdDriver.netObjectName
    property alias ratioObjectName: ratioDriver.netObjectName
    property real maxRatio: 20
    readonly property alias thresholdDriver: thresholdDriver
    readonly property alias ratioDriver: ratioDriver

    dragWritesThreshold: false
    thresholdDb: minThresholdDb + thresholdDriver.value * (maxThresholdDb - minThresholdDb)
    ratio: 1 + ratioDriver.value * (maxRatio - 1)

    dragHandle.onDragged: {
        var span = maxThresholdDb - minThresholdDb
        if (span > 0)
            thresholdDriver.setValue(Math.max(0, Math.min(1, (dbAtX(x) - minThresholdDb) / span)))
    }

    QtSignalSlotContinuousControllerDriver { id: thresholdDriver }
    QtSignalSlotContinuousControllerDriver { id: ratioDriver }
}
