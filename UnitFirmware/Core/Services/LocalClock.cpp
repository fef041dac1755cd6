/*
 * Builds local time from whole epoch seconds, so the milliseconds of a result are zero.
 */
#include "UnitFirmware/Core/Services/LocalClock.h"

QDateTime cLocalClock::LocalNow() const
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::LocalTime);
}

cLocalClock& cLocalClock::System()
{
    static cLocalClock clock;
    return clock;
}
