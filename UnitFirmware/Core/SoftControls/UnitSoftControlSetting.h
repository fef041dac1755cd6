#pragma once
// The unit's form of a soft-control record: the same fields as cSoftControlSetting, and the
// factory that turns a record into the soft switch or soft LED of its function. Owners of keys
// (controller managers, GPIO and level-sensing managers, the front panel, the MIDI soft
// control manager) make one switch from a key's press record (activation state true), one from
// its release record (false) and one LED from its LED record; when a record or the mixer
// configuration changes they delete the object and ask for a new one. The caller owns what it
// gets; null means the record yields no object (unused, invalid or outside the configuration).
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/TWNetTypes.h"

class cFrontPanel;
class cMixerConfigurationBase;
class cSarnelSceneHeaderGetter;
class cSoftLEDControl;
class cSoftSwitchControl;

class cUnitSoftControlSetting : public cSoftControlSetting
{
public:
    static constexpr UBYTE NO_FRONT_PANEL_SLOT = 255;

    cUnitSoftControlSetting() = default;
    explicit cUnitSoftControlSetting(cSoftControlSetting const& setting) : cSoftControlSetting(setting) {}

    // ownerName: the object owning the key (a layer key links to its parameter 4101).
    // frontPanel and sceneHeaderGetter are given only for the front panel's own keys, and
    // frontPanelSlot only reaches the front panel's level control.
    cSoftSwitchControl* CreateSoftControl(char const* name, bool activationState, char const* ownerName,
                                          cMixerConfigurationBase& mixerConfiguration,
                                          cFrontPanel* frontPanel = nullptr,
                                          cSarnelSceneHeaderGetter* sceneHeaderGetter = nullptr,
                                          UBYTE frontPanelSlot = NO_FRONT_PANEL_SLOT) const;
    // pairedSwitchName: the paging switch of the same key (used by the paging LED only).
    cSoftLEDControl* CreateSoftLED(char const* name, char const* pairedSwitchName, char const* ledOwnerName,
                                   UWORD ledParameter, cMixerConfigurationBase& mixerConfiguration) const;
    // Whether the channels a and b of this record's function exist in the configuration and
    // are not the right half of a stereo pair.
    bool ValidateSoftControl(cMixerConfigurationBase& mixerConfiguration, UBYTE a, UBYTE b) const;
};
