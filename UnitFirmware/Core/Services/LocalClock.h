#pragma once
// Where the unit's services read the local date and time: the system's clock, in whole
// seconds. A test derives from it to drive time; nothing here ever sets the clock.
#include <QDateTime>

class cLocalClock
{
public:
    virtual ~cLocalClock() = default;
    virtual QDateTime LocalNow() const;

    // The clock of the system, shared by every object that is given no other.
    static cLocalClock& System();
};
