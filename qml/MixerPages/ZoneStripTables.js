// The fixed layout of a zone strip, read by the strip, the zones list's title row and the
// selected-zone form's frame: per box its title, its width and the monitor point it stands for
// (nMonitor::eMonitorSourcePoint).
.pragma library

var titles = ["Name", "Selector", "Priority\nInputs", "XPoint\nRouting", "Insert", "PEQ", "GEQ / PEQ", "Comp",
              "Delay", "ANC", "Level", "Speaker\nProcessing", "Outputs/\nLimiters"]
var widths = [120, 50, 66, 60, 60, 60, 60, 60, 50, 40, 70, 50, 60]

var MONITOR_OFF = 0
var MONITOR_INSERT_RETURN_A = 5
var MONITOR_PEQ = 6
var MONITOR_COMP = 7
var MONITOR_GEQ_PEQ = 10
var MONITOR_DELAY = 11
var MONITOR_FADER = 13
var MONITOR_LIMITER = 14
var monitorPoints = [MONITOR_OFF, MONITOR_OFF, MONITOR_OFF, MONITOR_OFF, MONITOR_INSERT_RETURN_A, MONITOR_PEQ,
                     MONITOR_GEQ_PEQ, MONITOR_COMP, MONITOR_DELAY, MONITOR_FADER, MONITOR_FADER, MONITOR_FADER,
                     MONITOR_LIMITER]

var BOXES = 13
var STRIP_HEIGHT = 48
var STRIP_PITCH = 53   // the strip and the gap to the next

function totalWidth() {
    var sum = 0
    for (var k = 0; k < widths.length; ++k)
        sum += widths[k]
    return sum
}

// The gap between boxes when the strip is that wide (never negative).
function spacing(availableWidth) {
    return Math.max(0, (availableWidth - totalWidth()) / (BOXES - 1))
}

// Where box k starts.
function boxX(k, availableWidth) {
    var x = 0
    for (var i = 0; i < k && i < widths.length; ++i)
        x += widths[i]
    return x + k * spacing(availableWidth)
}

// The box whose horizontal extent holds x, or -1.
function boxAt(x, availableWidth) {
    for (var k = 0; k < BOXES; ++k) {
        var left = boxX(k, availableWidth)
        if (x >= left && x < left + widths[k])
            return k
    }
    return -1
}
