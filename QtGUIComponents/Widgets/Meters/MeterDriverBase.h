#pragma once
// What a meter driver delivers values through.
class cMeterDriverBase
{
public:
    virtual ~cMeterDriverBase() = default;
    // Level and peak in 1/256 dB.
    virtual void NewMeterValueLog(short level, short peak) = 0;
    virtual void SetDisplayStateToggle(bool) {}
    virtual void SetName(const char*) {}
    // Whether the meter wants display values without ballistics.
    virtual bool UseDisplayValueNoBallistics() = 0;
};
