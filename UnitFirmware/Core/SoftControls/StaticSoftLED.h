#pragma once
// An LED of one fixed colour: a newly linked owner or display gets the colour at once.
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

class cStaticSoftLED : public cSoftLEDControl
{
public:
    cStaticSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, UBYTE colour);
    ~cStaticSoftLED() override;

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    UBYTE CurrentLEDValue() const override { return mColour; }

private:
    UBYTE mColour;
};
