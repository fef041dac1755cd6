#pragma once
// The unit's own expander port with its devices' audio objects: 128 analogue inputs
// ("Unit Mirobus Analogue Input, Number %02d"), 64 digital inputs and 64 digital outputs,
// whose input and output driver it is. Gains become the devices' mic-pre words and, where
// a device leans on the unit for part of its gain, a digital trim in the router.
#include "UnitFirmware/Core/Inputs/InputDriverBase.h"
#include "UnitFirmware/Core/Mirobus/OutputDriverBase.h"
#include "UnitFirmware/Core/Mirobus/TavlexLinkPorts.h"
#include "UnitFirmware/Core/Mirobus/YKDriverBase.h"

#include <cstdint>

class cAudioCoreDM;
class cChannelMapper;
class cNonVolatileStorageManager;
class cSPIMasterBase;

class cYKDriver : public cInputDriverBase, public cOutputDriverBase, public cYKDriverBase
{
public:
    cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore, cNonVolatileStorageManager& storage,
              cChannelMapper* mapper, uint64_t macAddress, char const* analogueInputFormat,
              char const* digitalInputFormat, char const* digitalOutputFormat);
    ~cYKDriver() override;

    // Input driver.
    void SetGain(UWORD port, SWORD gain) override;
    void SetPad(UWORD port, bool on) override;
    void SetPhPwr(UWORD port, bool on) override;
    void MuteInput(UWORD port) override;
    void UnMuteInput(UWORD port) override;
    void SendMIDIPad(UWORD port, bool on) override;
    void SendMIDIPhPwr(UWORD port, bool on) override;
    void SetSRCBypass(UWORD pair, bool on) override;
    cAnalogueInput* GetAnalogueInput(UWORD port) const override { return mPortObjects.GetAnalogueInput(port); }
    cDigitalInput* GetDigitalInput(UWORD pair) const override { return mPortObjects.GetDigitalInput(pair); }
    void SetDigitalInputRecallFilter(UWORD pair, bool protect);

    // Output driver.
    void SetSampleRate(UWORD pair, eDigitalOutputSampleRate rate) override;
    cDigitalOutput* GetDigitalOutput(UWORD pair) const override { return mPortObjects.GetDigitalOutput(pair); }

    void UpdateDigitalGain(UWORD port) override;
    void DeviceStatusChanged();

    SWORD GetDigitalTrim(UWORD port) const { return mPortObjects.GetTrim(port); }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }

private:
    cChannelMapper* mChannelMapper;
    cAudioCoreDM* mAudioCore;
    cTavlexLinkPorts mPortObjects;
};
