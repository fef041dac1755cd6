/*
 * Presents one input strip's 48V switch as a bool driver that keeps no value of its own: reads and
 * change signals come from the strip's hub driver. A write goes to that driver and, from the left
 * half of a stereo pair, to the partner's as well.
 */
#include "SystemManager/MixerPages/MicPre48VAdaptingDriver.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"

cMicPre48VAdaptingDriver::cMicPre48VAdaptingDriver(cInputChannelBackend& backend)
    : cAdaptingBoolDriver(&backend), mBackend(backend)
{
    if (cParamHubBoolDriver* own = mBackend.MicPre48VHubDriver())
        connect(own, &cParamHubBoolDriver::valueChanged, this, &cAdaptingBoolDriver::valueChanged);
}

cMicPre48VAdaptingDriver::~cMicPre48VAdaptingDriver() = default;

bool cMicPre48VAdaptingDriver::GetValue() const
{
    cParamHubBoolDriver const* own = mBackend.MicPre48VHubDriver();
    // Reads as off while the strip has no hub driver.
    return own && own->value();
}

void cMicPre48VAdaptingDriver::SetValue(bool value)
{
    if (cParamHubBoolDriver* own = mBackend.MicPre48VHubDriver())
        own->setValue(value);
    if (!mBackend.isStereoLHS())
        return;
    if (cInputChannelBackend* partner = mBackend.Partner())
        if (cParamHubBoolDriver* other = partner->MicPre48VHubDriver())
            other->setValue(value);
}
