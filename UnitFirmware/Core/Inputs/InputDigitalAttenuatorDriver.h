#pragma once
// The digital trim of one input channel: the attenuator driver that reports every trim
// change back to its channel, which passes the new trim on to the MIDI manager.
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"

class cInputChannel;

class cInputDigitalAttenuatorDriver : public cDigitalAttenuatorDriver
{
public:
    cInputDigitalAttenuatorDriver(const char* name, cNonVolatileStorageManager& storage, cFPGAAudioProc* processor,
                                  UWORD address, cInputChannel* channel, UBYTE reset);
    ~cInputDigitalAttenuatorDriver() override;

    void NewAttenuation() override;
    cInputChannel* GetInputChannel() const { return mInputChannel; }

private:
    cInputChannel* mInputChannel;
};
