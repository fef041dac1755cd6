#include "UnitFirmware/Core/Mirobus/YKDriver.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Mirobus/DigitalInput.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include "Common/ChannelMapperDiscovery.h"

namespace
{
constexpr SWORD kInputOff = -32767;
}

cYKDriver::cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore,
                     cNonVolatileStorageManager& storage, cChannelMapper* mapper, uint64_t macAddress,
                     char const* analogueInputFormat, char const* digitalInputFormat,
                     char const* digitalOutputFormat)
    : cYKDriverBase(spi, name, audioCore, storage, macAddress), mChannelMapper(mapper), mAudioCore(audioCore)
{
    mPortObjects.Build(storage, this, this, analogueInputFormat, digitalInputFormat, digitalOutputFormat);
    Initialised();
}

cYKDriver::~cYKDriver() = default;

void cYKDriver::SetGain(UWORD port, SWORD gain)
{
    if (port >= INPUT_PORTS)
        return;
    cTavlexDriverBase::SetGain(UBYTE(port), gain);
    if (mAudioCore)
        mAudioCore->NewMicPreGain(AUDIO_SOURCE_MIROBUS_INPUT, port, ClampGain(gain));
}

void cYKDriver::SetPad(UWORD port, bool on)
{
    if (port < INPUT_PORTS)
        cTavlexDriverBase::SetPad(UBYTE(port), on);
}

void cYKDriver::SetPhPwr(UWORD port, bool on)
{
    if (port < INPUT_PORTS)
        cTavlexDriverBase::SetPhPwr(UBYTE(port), on);
}

void cYKDriver::SendMIDIPad(UWORD port, bool on)
{
    if (mAudioCore)
        mAudioCore->NewMicPrePad(AUDIO_SOURCE_MIROBUS_INPUT, port, on);
}

void cYKDriver::SendMIDIPhPwr(UWORD port, bool on)
{
    if (mAudioCore)
        mAudioCore->NewMicPrePP(AUDIO_SOURCE_MIROBUS_INPUT, port, on);
}

void cYKDriver::SetSRCBypass(UWORD pair, bool on)
{
    if (pair < PAIRS)
        cTavlexDriverBase::SetSRCBypass(UBYTE(pair), on);
}

void cYKDriver::MuteInput(UWORD port)
{
    if (port >= INPUT_PORTS || !mDeviceManager || !mDeviceManager->IsAnalogueInput(UBYTE(port)))
        return;
    if (mChannelMapper)
        mChannelMapper->SetYKInputGain(UBYTE(port), kInputOff);
}

void cYKDriver::UnMuteInput(UWORD port)
{
    if (port >= INPUT_PORTS || !mDeviceManager || !mDeviceManager->IsAnalogueInput(UBYTE(port)))
        return;
    if (mChannelMapper)
        mChannelMapper->SetYKInputGain(UBYTE(port), mPortObjects.GetTrim(port));
}

void cYKDriver::SetDigitalInputRecallFilter(UWORD pair, bool protect)
{
    if (cDigitalInput* input = GetDigitalInput(pair))
        input->SetRecallFilter(protect);
}

void cYKDriver::SetSampleRate(UWORD pair, eDigitalOutputSampleRate rate)
{
    if (pair < PAIRS)
        cTavlexDriverBase::SetSampleRate(UBYTE(pair), rate);
}

void cYKDriver::UpdateDigitalGain(UWORD port)
{
    if (port >= INPUT_PORTS)
        return;
    SWORD gain = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        gain = mPorts.mUserGain[port];
    }
    SWORD const trim = MicPreTrim(GetMicPreLookup(UBYTE(port), gain));
    mPortObjects.SetTrim(port, trim);
    if (mDeviceManager && mDeviceManager->PortHasDigitalAssistance(UBYTE(port)) && mChannelMapper)
        mChannelMapper->SetYKInputGain(UBYTE(port), trim);
}

void cYKDriver::DeviceStatusChanged()
{
    for (UWORD port = 0; port < INPUT_PORTS; ++port)
        UpdateDigitalGain(port);
}
