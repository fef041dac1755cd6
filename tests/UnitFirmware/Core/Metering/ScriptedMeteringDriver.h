#pragma once
// A metering driver whose raw meter table the test writes, standing in for the hardware
// reads of the unit's tick; its "Metering Sources" is the real one.
#include "UnitFirmware/Core/MeteringDriver.h"

class cScriptedMeteringDriver : public cMeteringDriverBase
{
public:
    using cMeteringDriverBase::cMeteringDriverBase;
    void TickEvent() override {}
    void Set(ULONG index, ULONG raw) { mMeterTable[index] = raw; }
    void SetInput(ULONG set, ULONG input, ULONG raw) { Set(INPUT_OFFSET + set * CHANNELS_PER_BLOCK + input, raw); }
    void SetMix(ULONG set, ULONG mix, ULONG raw) { Set(MIX_OFFSET + set * CHANNELS_PER_BLOCK + mix, raw); }
};
