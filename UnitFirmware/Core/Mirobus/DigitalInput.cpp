/*
 * Hands an input pair's stored bypass flag to the link driver, if there is one.
 */
#include "UnitFirmware/Core/Mirobus/DigitalInput.h"

#include "UnitFirmware/Core/Inputs/InputDriverBase.h"

cDigitalInput::cDigitalInput(cNonVolatileStorageManager& storage, cInputDriverBase* driver, UWORD pair,
                             char const* name)
    : cLinkPairSetting(storage, SENTINEL_BEGINNING, SENTINEL_END, 1, pair, name, 0, TRACK_CHANGED_STATUS),
      mDriver(driver)
{
    // Start calls the virtual Apply, so it must run here, after mDriver is set.
    Start();
}

cDigitalInput::~cDigitalInput() { Unregister(); }

void cDigitalInput::Apply()
{
    if (mDriver)
        mDriver->SetSRCBypass(GetPair(), GetSRCBypass());
}
