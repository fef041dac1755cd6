#pragma once
// What the stored mixer configuration asks of the unit's top object while the configuration
// changes. The top object implements it.
#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationOwner
{
public:
    virtual ~cMixerConfigurationOwner() = default;
    // The zone layout is about to change: save the current settings, then call
    // cMixerConfigurationNonVolatile::CurrentSettingsStored(false).
    virtual void MixerConfigAboutToChange() = 0;
    // Called by the scene side once the settings are saved (it forwards to the configuration).
    virtual void CurrentSettingsStored(bool noRestore) = 0;
    // The new configuration is stored: rebuild the zone side (and restore unless noRestore).
    virtual void MixerConfigChanged(bool noRestore) = 0;
    virtual void InputStereoChanged(UBYTE pair) = 0;
    virtual void ZoneStereoChanged(UBYTE pair) = 0;
    virtual void StereosChanged() = 0;
};
