#pragma once
// The LED of a key whose light shows nothing: dark from the moment its owner links it.
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

class cUnusedSoftLED : public cSoftLEDControl
{
public:
    cUnusedSoftLED(char const* name, char const* ledOwner, UWORD ledParameter);
    ~cUnusedSoftLED() override;
};
