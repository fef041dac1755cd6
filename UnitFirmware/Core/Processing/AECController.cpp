#include "UnitFirmware/Core/Processing/AECController.h"

#include "UnitFirmware/Core/SPIMasterBase.h"
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cAECController::cAECController(cSPIMasterBase* spi, cNonVolatileStorageManager& storage, char const* channelNameFormat)
    : mSPI(spi)
{
    (void)storage;
    mGanging = new cStandInNetObject("AEC Ganging", 1);
    for (int c = 0; c < CHANNELS; ++c)
        mChannels[c] = new cStandInNetObject(StandInName(channelNameFormat ? channelNameFormat : "AEC Channel %d", c + 1)
                                                 .constData(),
                                             26);
}

cAECController::~cAECController()
{
    for (cStandInNetObject*& channel : mChannels) {
        delete channel;
        channel = nullptr;
    }
    delete mGanging;
    mGanging = nullptr;
}

void cAECController::SetRecallFilter(UBYTE channel, bool protect)
{
    if (channel < CHANNELS && mChannels[channel])
        mChannels[channel]->SetRecallFilter(protect);
}
