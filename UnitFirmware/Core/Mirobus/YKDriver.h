#pragma once
// The unit's own expander port with its devices' audio objects: 128 analogue inputs
// ("Unit Mirobus Analogue Input, Number %02d"), 64 digital inputs and 64 digital outputs,
// whose input and output driver it is. Its inputs are Mirobus inputs in the patch bay.
#include "UnitFirmware/Core/Mirobus/TavlexLinkDriver.h"
#include "UnitFirmware/Core/Mirobus/YKDriverBase.h"

#include <cstdint>

class cAudioCoreDM;
class cChannelMapper;
class cNonVolatileStorageManager;
class cSPIMasterBase;

class cYKDriver : public cTavlexLinkDriver<cYKDriverBase>
{
public:
    cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore, cNonVolatileStorageManager& storage,
              cChannelMapper* mapper, uint64_t macAddress, char const* analogueInputFormat,
              char const* digitalInputFormat, char const* digitalOutputFormat);
    ~cYKDriver() override;

protected:
    eAudioSourceType InputSourceType() const override { return AUDIO_SOURCE_MIROBUS_INPUT; }
    void SetRouterInputGain(UBYTE port, SWORD gain) override;
};
