#pragma once
// What the two expander-link drivers (the unit's own port and Port B) share as the input and
// output driver of their devices' audio objects: 128 analogue inputs, 64 digital inputs and
// 64 digital outputs. Gains become the devices' mic-pre words and, where a device leans on the
// unit for part of its gain, a digital trim in the router. A driver names the source type its
// inputs have in the patch bay and the router gain its trims go to.
#include "Common/ChannelMapperDiscovery.h"
#include "UnitFirmware/Core/Inputs/InputDriverBase.h"
#include "UnitFirmware/Core/Mirobus/OutputDriverBase.h"
#include "UnitFirmware/Core/Mirobus/TavlexLinkPorts.h"

#include "TWNet/Core/TWNetTypes.h"

#include <utility>

class cAudioCoreDM;
class cChannelMapper;
class cNonVolatileStorageManager;

template <class tLinkBase>
class cTavlexLinkDriver : public cInputDriverBase, public cOutputDriverBase, public tLinkBase
{
public:
    using tLinkBase::INPUT_PORTS;
    using tLinkBase::PAIRS;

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

protected:
    template <class... tBaseArguments>
    cTavlexLinkDriver(cChannelMapper* mapper, cAudioCoreDM* audioCore, tBaseArguments&&... base)
        : tLinkBase(std::forward<tBaseArguments>(base)...), mChannelMapper(mapper), mAudioCore(audioCore)
    {
    }
    // Builds the audio objects with their names; the driver's own construction calls it.
    void BuildPorts(cNonVolatileStorageManager& storage, char const* analogueInputFormat,
                    char const* digitalInputFormat, char const* digitalOutputFormat)
    {
        mPortObjects.Build(storage, this, this, analogueInputFormat, digitalInputFormat, digitalOutputFormat);
    }

    // The source type of this link's inputs, and the router gain of one of its input ports.
    virtual eAudioSourceType InputSourceType() const = 0;
    virtual void SetRouterInputGain(UBYTE port, SWORD gain) = 0;

    cChannelMapper* mChannelMapper;
    cAudioCoreDM* mAudioCore;
    cTavlexLinkPorts mPortObjects;
};
