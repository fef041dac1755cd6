#pragma once
// "Zero dB Mic-Pre": the fixed settings of an input without a mic pre.
// stand-in: the full 0 dB mic-pre object replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cTWNetMessage;

class cZerodBInput : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 5;
    explicit cZerodBInput(char const* name);
    ~cZerodBInput() override;
    // A change is answered with the fixed value, to every subscriber.
    void EntrypointMessage(cTWNetMessage& message) override;
};
