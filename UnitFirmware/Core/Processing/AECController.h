#pragma once
// The echo canceller's channel objects and ganging object, and the meter words the module
// reports.
// stand-in: the full echo-canceller controller, which drives the module over SPI, replaces it.

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;
class cSPIMasterBase;
class cStandInNetObject;

class cAECController
{
public:
    static constexpr int CHANNELS = 12;
    static constexpr int METER_WORDS = 48;
    cAECController(cSPIMasterBase* spi, cNonVolatileStorageManager& storage, char const* channelNameFormat);
    ~cAECController();
    cAECController(cAECController const&) = delete;
    cAECController& operator=(cAECController const&) = delete;

    void TickEvent() {}
    void SetRecallFilter(UBYTE channel, bool protect);
    UWORD* GetMeterDataPointer() { return mMeters; }
    cSPIMasterBase* GetSPIMaster() const { return mSPI; }

private:
    cSPIMasterBase* mSPI;
    cStandInNetObject* mChannels[CHANNELS] = {};
    cStandInNetObject* mGanging = nullptr;
    UWORD mMeters[METER_WORDS] = {};
};
