#pragma once
// "Monitor Manager": the monitor level and mute, and the driver that builds the object.
// stand-in: the full monitor manager, which sets the monitor processor's sources and level, replaces it.

#include "TWNet/Core/AudioDriver.h"

class cChannelMapper;
class cFPGADynamicsProc;
class cFPGAInputProc;
class cFPGAMixProcManager;
class cFPGAMonitorProc;
class cNonVolatileStorageManager;

class cMonitorManagerDriver : public cAudioDriver
{
public:
    cMonitorManagerDriver(cNonVolatileStorageManager& storage, cFPGAInputProc* inputProcessor,
                          cFPGAMixProcManager* mixProcessors, cFPGADynamicsProc* dynamicsProcessor,
                          cFPGAMonitorProc* monitorProcessor, cChannelMapper* mapper);
    ~cMonitorManagerDriver() override;
};
