/*
 * Connects an attenuator driver to its input channel, so that a trim set from the network climbs
 * from the driver to the channel.
 */
#include "UnitFirmware/Core/Inputs/InputDigitalAttenuatorDriver.h"

#include "UnitFirmware/Core/Inputs/InputChannel.h"

cInputDigitalAttenuatorDriver::cInputDigitalAttenuatorDriver(const char* name, cNonVolatileStorageManager& storage,
                                                             cFPGAAudioProc* processor, UWORD address,
                                                             cInputChannel* channel, UBYTE reset)
    : cDigitalAttenuatorDriver(name, storage, processor, address, reset != 0), mInputChannel(channel)
{
}

cInputDigitalAttenuatorDriver::~cInputDigitalAttenuatorDriver() = default;

// No trim is passed: the channel reads it back, so it must already be stored.
void cInputDigitalAttenuatorDriver::NewAttenuation()
{
    if (mInputChannel)
        mInputChannel->NewAttenuation();
}
