#pragma once
// "Signal Generator %02d": a generator's settings and its driver.
// stand-in: the full generator, which programs the monitor processor's generators, replaces it.

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

class cFPGAMonitorProc;
class cNonVolatileStorageManager;

class cSignalGeneratorDriver : public cAudioDriver
{
public:
    cSignalGeneratorDriver(cFPGAMonitorProc* monitorProcessor, cNonVolatileStorageManager& storage, UBYTE generator);
    ~cSignalGeneratorDriver() override;
    UBYTE GetGenerator() const { return mGenerator; }

private:
    UBYTE mGenerator;
};
