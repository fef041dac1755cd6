#pragma once
// "YK Net Object": the expander link on the unit's own port and its devices.
// stand-in: the full YK driver, which builds the expander devices' objects, replaces it.

#include "UnitFirmware/Core/Mirobus/YKDriverBase.h"

#include <cstdint>

class cAudioCoreDM;
class cChannelMapper;
class cNonVolatileStorageManager;
class cSPIMasterBase;

class cYKDriver : public cYKDriverBase
{
public:
    cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore, cNonVolatileStorageManager& storage,
              cChannelMapper* mapper, uint64_t macAddress, char const* analogueInputFormat,
              char const* digitalInputFormat, char const* digitalOutputFormat);
    ~cYKDriver() override;
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }

private:
    cAudioCoreDM* mAudioCore;
    cChannelMapper* mChannelMapper;
};
