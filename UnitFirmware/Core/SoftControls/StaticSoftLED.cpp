/*
 * Sends one fixed colour to each object that links to the LED parameter, in place of the 0 the
 * base would send.
 */
#include "UnitFirmware/Core/SoftControls/StaticSoftLED.h"

cStaticSoftLED::cStaticSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, UBYTE colour)
    : cSoftLEDControl(name, 1, false, ledOwner, ledParameter), mColour(colour)
{
}

cStaticSoftLED::~cStaticSoftLED() = default;

void cStaticSoftLED::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    // Links on other parameters keep the base's handling.
    if (sourceMethod != LED_PARAMETER_METHOD) {
        cSoftLEDControl::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    SendLEDValueTo(connectionId, handle, destinationMethod, mColour);
}
