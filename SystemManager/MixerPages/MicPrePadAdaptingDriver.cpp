/*
 * Stands for the pad switch of one input strip without storing it: the strip's hub driver supplies
 * the value and the change signal.
 */
#include "SystemManager/MixerPages/MicPrePadAdaptingDriver.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"

cMicPrePadAdaptingDriver::cMicPrePadAdaptingDriver(cInputChannelBackend& backend)
    : cAdaptingBoolDriver(&backend), mBackend(backend)
{
    if (cParamHubBoolDriver* own = mBackend.MicPrePadHubDriver())
        connect(own, &cParamHubBoolDriver::valueChanged, this, &cAdaptingBoolDriver::valueChanged);
}

cMicPrePadAdaptingDriver::~cMicPrePadAdaptingDriver() = default;

bool cMicPrePadAdaptingDriver::GetValue() const
{
    cParamHubBoolDriver const* own = mBackend.MicPrePadHubDriver();
    // A strip with no hub driver reads as pad off.
    return own && own->value();
}

void cMicPrePadAdaptingDriver::SetValue(bool value)
{
    if (cParamHubBoolDriver* own = mBackend.MicPrePadHubDriver())
        own->setValue(value);
    // Mono strips and right halves stop here, so a write to the right half leaves the left one
    // alone.
    if (!mBackend.isStereoLHS())
        return;
    if (cInputChannelBackend* partner = mBackend.Partner())
        if (cParamHubBoolDriver* other = partner->MicPrePadHubDriver())
            other->setValue(value);
}
