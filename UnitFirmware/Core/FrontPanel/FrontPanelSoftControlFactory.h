#pragma once
// The soft controls that draw pages on the front panel and exist for no other surface, made
// from a record: zone source select (29) and preset select (30), under any owner (elsewhere
// they never get the screen, so they only make their links). The panel's level keys are
// the level family's, made with the panel.
#include "TWNet/Core/TWNetTypes.h"

class cFrontPanel;
class cMixerConfigurationBase;
class cSarnelSceneHeaderGetter;
class cSoftControlSetting;
class cSoftSwitchControl;

namespace nFrontPanelSoftControls {

// Whether the record's function is made here for this owner.
bool IsFrontPanelFunction(int function, cFrontPanel const* frontPanel);
// Null when the record yields no object (a zone outside the configuration, the right half
// of a stereo pair).
cSoftSwitchControl* Create(cSoftControlSetting const& setting, char const* name, bool activationState,
                           cMixerConfigurationBase& mixerConfiguration, cFrontPanel* frontPanel,
                           cSarnelSceneHeaderGetter* sceneHeaderGetter, UBYTE frontPanelSlot);

} // namespace nFrontPanelSoftControls
