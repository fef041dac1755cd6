/*
 * Adds nothing to the base, whose first value 0 keeps the light dark.
 */
#include "UnitFirmware/Core/SoftControls/UnusedSoftLED.h"

cUnusedSoftLED::cUnusedSoftLED(char const* name, char const* ledOwner, UWORD ledParameter)
    : cSoftLEDControl(name, 1, false, ledOwner, ledParameter)
{
}

cUnusedSoftLED::~cUnusedSoftLED() = default;
