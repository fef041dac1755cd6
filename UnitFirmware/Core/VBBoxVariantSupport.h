#pragma once
// What both unit variants share: the stored mixer configuration reports its changes to the
// top object through this forwarder, which hands each one to the top object's own change
// fan-out (so a variant's overrides take part).
#include "MixingStandIns.h"
#include "VBBox.h"

class cApplicationBase;

class cVBBoxMixerConfigurationOwner : public cMixerConfigurationOwner
{
public:
    explicit cVBBoxMixerConfigurationOwner(cVBBox& box) : mBox(box) {}

    void MixerConfigAboutToChange() override { mBox.MixerConfigAboutToChange(); }
    void CurrentSettingsStored(bool keepSettings) override { mBox.CurrentSettingsStored(keepSettings); }
    void MixerConfigChanged(bool keepSettings) override { mBox.MixerConfigChanged(keepSettings); }
    void InputStereoChanged(UBYTE pair) override { mBox.InputStereoChanged(pair); }
    void ZoneStereoChanged(UBYTE pair) override { mBox.ZoneStereoChanged(pair); }
    void StereosChanged() override { mBox.StereosChanged(); }

private:
    cVBBox& mBox;
};
