#pragma once
// "Chromatic Meter": five colour steps (level, colour, intensity mode) in one stored cell.
// Levels that arrive (256) are taken without a colour being sent until the full object
// is part of the unit.
// stand-in: the full chromatic meter, which sends the colour of each level that arrives, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;
class cTWNetMessage;

class cChromaticMeter : public cStandInNetObject
{
public:
    static constexpr int STEPS = 5;
    static constexpr int STEP_BYTES = 12;
    cChromaticMeter(char const* name, cNonVolatileStorageManager& storage);
    ~cChromaticMeter() override;

protected:
    void ParameterChanged(UWORD parameter) override;
    void OtherMessage(cTWNetMessage& message) override;
};
