#pragma once
// "Port B Plus Tavlex Option Card": the option card's expander link and its devices.
// stand-in: the full option-card driver, which builds the card's devices' objects, replaces it.

#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriverBase.h"

#include "TWNet/Core/TWNetTypes.h"

class cAudioCoreDM;
class cChannelMapper;
class cNonVolatileStorageManager;
class cPortBPlusManager;
class cPortBSocketType;
class cSPIMasterBase;

class cPortBPlusTavlexDriver : public cPortBPlusTavlexDriverBase
{
public:
    cPortBPlusTavlexDriver(cSPIMasterBase* spi, ULONG chipSelect, cNonVolatileStorageManager& storage,
                           cChannelMapper* mapper, cAudioCoreDM* audioCore, UBYTE socket, char const* name,
                           char const* analogueInputFormat, char const* digitalInputFormat,
                           char const* digitalOutputFormat, cPortBPlusManager* slotManager,
                           cPortBSocketType* socketType);
    ~cPortBPlusTavlexDriver() override;
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }
    cPortBPlusManager* GetSlotManager() const { return mSlotManager; }
    cPortBSocketType* GetSocketType() const { return mSocketType; }

private:
    cChannelMapper* mChannelMapper;
    cAudioCoreDM* mAudioCore;
    cPortBPlusManager* mSlotManager;
    cPortBSocketType* mSocketType;
};
