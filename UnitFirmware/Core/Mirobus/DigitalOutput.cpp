/*
 * Hands an output pair's stored rate, kept in a four-byte cell, to the link driver.
 */
#include "UnitFirmware/Core/Mirobus/DigitalOutput.h"

cDigitalOutput::cDigitalOutput(cNonVolatileStorageManager& storage, cOutputDriverBase* driver, UWORD pair,
                               char const* name)
    : cLinkPairSetting(storage, SENTINEL_BEGINNING, SENTINEL_END, 4, pair, name, DEFAULT_RATE, TRACK_EVERY_STATUS),
      mDriver(driver)
{
    // Start comes last because it calls Apply, which uses mDriver.
    Start();
}

cDigitalOutput::~cDigitalOutput() { Unregister(); }

void cDigitalOutput::Apply()
{
    if (mDriver)
        mDriver->SetSampleRate(GetPair(), eDigitalOutputSampleRate(GetSampleRate()));
}
