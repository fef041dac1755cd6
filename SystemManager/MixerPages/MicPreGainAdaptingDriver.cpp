/*
 * Passes one input strip's mic-pre gain between the user interface and the strip's hub driver,
 * keeping no copy; a write from the left half of a stereo pair also reaches the partner's driver.
 */
#include "SystemManager/MixerPages/MicPreGainAdaptingDriver.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"

cMicPreGainAdaptingDriver::cMicPreGainAdaptingDriver(cInputChannelBackend& backend)
    : cAdaptingCCDriver(GAIN_MIN, GAIN_MAX, false, &backend), mBackend(backend)
{
    if (cParamHubCCDriver* own = mBackend.MicPreGainHubDriver())
        connect(own, &cParamHubCCDriver::valueChanged, this, &cAdaptingCCDriver::networkValueChanged);
}

cMicPreGainAdaptingDriver::~cMicPreGainAdaptingDriver() = default;

int cMicPreGainAdaptingDriver::GetValue() const
{
    cParamHubCCDriver const* own = mBackend.MicPreGainHubDriver();
    // Without a hub driver the answer is 0, which lies below GAIN_MIN.
    return own ? own->networkValue() : 0;
}

void cMicPreGainAdaptingDriver::SetValue(int value)
{
    // Masking keeps 48128 as it is, but 65536 would become 0.
    UWORD const word = static_cast<UWORD>(value & 0xFFFF);
    if (cParamHubCCDriver* own = mBackend.MicPreGainHubDriver())
        own->setValueUWORD(word);
    if (!mBackend.isStereoLHS())
        return;
    if (cInputChannelBackend* partner = mBackend.Partner())
        if (cParamHubCCDriver* other = partner->MicPreGainHubDriver())
            other->setValueUWORD(word);
}
