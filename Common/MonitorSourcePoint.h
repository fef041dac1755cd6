#pragma once
// The tap points of a unit's listen bus, by the numbers the unit and the application both
// use in the monitor manager's tap-point parameter. Registered for QML as
// "MonitorPointEnum" from nMonitor::staticMetaObject.
#include <QObject>

namespace nMonitor {
Q_NAMESPACE
enum eMonitorSourcePoint : int {
    MONITOR_OFF = 0,
    MONITOR_PREAMP = 1,
    MONITOR_TRIM = 2,
    MONITOR_GATE = 3,
    MONITOR_GATE_SC_FILTER = 4,
    MONITOR_INSERT_RETURN_A = 5,
    MONITOR_PEQ = 6,
    MONITOR_COMP = 7,
    MONITOR_COMP_SC_FILTER = 8,
    MONITOR_INSERT_RETURN_B = 9,
    MONITOR_GEQ_PEQ = 10,
    MONITOR_DELAY = 11,
    MONITOR_AMM = 12,
    MONITOR_FADER = 13,
    MONITOR_LIMITER = 14,
};
Q_ENUM_NS(eMonitorSourcePoint)
}   // namespace nMonitor
