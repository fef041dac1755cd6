/*
 * Carries the input and output drivers' calls on ports and pairs to the link base's settings, the
 * audio core and the router. Port and pair numbers arrive as UWORD and are range-checked before
 * the cast to the base's UBYTE, since port 256 would otherwise become port 0. UpdateDigitalGain
 * derives a port's trim from its stored gain and its device, and keeps it in the port objects,
 * where UnMuteInput reads it back.
 */
#include "UnitFirmware/Core/Mirobus/TavlexLinkDriver.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Mirobus/DigitalInput.h"
#include "UnitFirmware/Core/Mirobus/YKDriverBase.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriverBase.h"

#include <mutex>

namespace
{
// MuteInput hands this to the router only, so the port's stored trim survives for UnMuteInput to
// put back.
constexpr SWORD kInputOff = -32767;
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::SetGain(UWORD port, SWORD gain)
{
    if (port >= INPUT_PORTS)
        return;
    tLinkBase::SetGain(UBYTE(port), gain);
    // The audio core gets the clamped gain: 20000 is reported as 15360 (60 * 256).
    if (mAudioCore)
        mAudioCore->NewMicPreGain(InputSourceType(), port, tLinkBase::ClampGain(gain));
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::SetPad(UWORD port, bool on)
{
    if (port < INPUT_PORTS)
        tLinkBase::SetPad(UBYTE(port), on);
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::SetPhPwr(UWORD port, bool on)
{
    if (port < INPUT_PORTS)
        tLinkBase::SetPhPwr(UBYTE(port), on);
}

// Only tells the audio core; the link's own pad setting is not touched.
template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::SendMIDIPad(UWORD port, bool on)
{
    if (mAudioCore)
        mAudioCore->NewMicPrePad(InputSourceType(), port, on);
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::SendMIDIPhPwr(UWORD port, bool on)
{
    if (mAudioCore)
        mAudioCore->NewMicPrePP(InputSourceType(), port, on);
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::SetSRCBypass(UWORD pair, bool on)
{
    if (pair < PAIRS)
        tLinkBase::SetSRCBypass(UBYTE(pair), on);
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::MuteInput(UWORD port)
{
    if (port >= INPUT_PORTS || !this->mDeviceManager || !this->mDeviceManager->IsAnalogueInput(UBYTE(port)))
        return;
    if (mChannelMapper)
        SetRouterInputGain(UBYTE(port), kInputOff);
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::UnMuteInput(UWORD port)
{
    if (port >= INPUT_PORTS || !this->mDeviceManager || !this->mDeviceManager->IsAnalogueInput(UBYTE(port)))
        return;
    if (mChannelMapper)
        SetRouterInputGain(UBYTE(port), mPortObjects.GetTrim(port));
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::SetDigitalInputRecallFilter(UWORD pair, bool protect)
{
    if (cDigitalInput* input = GetDigitalInput(pair))
        input->SetRecallFilter(protect);
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::SetSampleRate(UWORD pair, eDigitalOutputSampleRate rate)
{
    if (pair < PAIRS)
        tLinkBase::SetSampleRate(UBYTE(pair), rate);
}

template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::UpdateDigitalGain(UWORD port)
{
    if (port >= INPUT_PORTS)
        return;
    SWORD gain = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(this->mPortMutex);
        gain = this->mPorts.mUserGain[port];
    }
    SWORD const trim = tLinkBase::MicPreTrim(this->GetMicPreLookup(UBYTE(port), gain));
    // Stored before the device is checked, so a later unmute finds the current trim even when
    // nothing goes to the router here.
    mPortObjects.SetTrim(port, trim);
    if (this->mDeviceManager && this->mDeviceManager->PortHasDigitalAssistance(UBYTE(port)) && mChannelMapper)
        SetRouterInputGain(UBYTE(port), trim);
}

// The trim depends on the device owning the port as well as on the gain, so a device change can
// move it while the gain stays put.
template <class tLinkBase>
void cTavlexLinkDriver<tLinkBase>::DeviceStatusChanged()
{
    for (UWORD port = 0; port < INPUT_PORTS; ++port)
        UpdateDigitalGain(port);
}

// The member bodies live in this source file, so a further link base needs its own instantiation
// here to link.
template class cTavlexLinkDriver<cYKDriverBase>;
template class cTavlexLinkDriver<cPortBPlusTavlexDriverBase>;
