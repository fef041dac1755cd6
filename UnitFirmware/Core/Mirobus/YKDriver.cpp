#include "UnitFirmware/Core/Mirobus/YKDriver.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cYKDriver::cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore,
                     cNonVolatileStorageManager& storage, cChannelMapper* mapper, uint64_t macAddress,
                     char const* analogueInputFormat, char const* digitalInputFormat,
                     char const* digitalOutputFormat)
    : cYKDriverBase(spi, name, storage, macAddress), mAudioCore(audioCore), mChannelMapper(mapper)
{
    (void)analogueInputFormat;
    (void)digitalInputFormat;
    (void)digitalOutputFormat;
}

cYKDriver::~cYKDriver() = default;
