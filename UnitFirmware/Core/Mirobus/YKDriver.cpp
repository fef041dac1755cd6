/*
 * Builds the port objects of the unit's own expander link and forwards input gains to the channel
 * mapper.
 */
#include "UnitFirmware/Core/Mirobus/YKDriver.h"

#include "UnitFirmware/Core/Routing/ChannelMapper.h"

cYKDriver::cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore,
                     cNonVolatileStorageManager& storage, cChannelMapper* mapper, uint64_t macAddress,
                     char const* analogueInputFormat, char const* digitalInputFormat,
                     char const* digitalOutputFormat)
    : cTavlexLinkDriver(mapper, audioCore, spi, name, audioCore, storage, macAddress)
{
    // The ports are built before Initialised makes this driver the device manager's parent.
    BuildPorts(storage, analogueInputFormat, digitalInputFormat, digitalOutputFormat);
    Initialised();
}

cYKDriver::~cYKDriver() = default;

void cYKDriver::SetRouterInputGain(UBYTE port, SWORD gain)
{
    mChannelMapper->SetYKInputGain(port, gain);
}
