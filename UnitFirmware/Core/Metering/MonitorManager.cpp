#include "UnitFirmware/Core/Metering/MonitorManager.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/Qt/NonVolatileStorageManager.h"

namespace {
class cMonitorManagerStandIn : public cStandInNetObject
{
public:
    explicit cMonitorManagerStandIn(cNonVolatileStorageManager& storage) : cStandInNetObject("Monitor Manager", 3, true)
    {
        // Level 0 dB and mute off are the zeroed cells.
        AllocateGroup(storage, 4682, {2, 1}, 10408, "Monitor Manager");
    }
};
} // namespace

cMonitorManagerDriver::cMonitorManagerDriver(cNonVolatileStorageManager& storage, cFPGAInputProc* inputProcessor,
                                             cFPGAMixProcManager* mixProcessors, cFPGADynamicsProc* dynamicsProcessor,
                                             cFPGAMonitorProc* monitorProcessor, cChannelMapper* mapper)
{
    (void)inputProcessor;
    (void)mixProcessors;
    (void)dynamicsProcessor;
    (void)monitorProcessor;
    (void)mapper;
    mAudioObject = new cMonitorManagerStandIn(storage);
}

cMonitorManagerDriver::~cMonitorManagerDriver()
{
    DestroyAudioObject();
}
