#pragma once
// "Multi Priority Ducker": per input its ducking depth, threshold and release, per zone its
// two priority inputs.
// stand-in: the full ducker, which drives the mixer's and the send matrix's gains, replaces it.
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/TWNetTypes.h"

class cMixer;
class cMixMixer;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cMultiPriorityDucker : public cStandInNetObject
{
public:
    cMultiPriorityDucker(char const* name, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                         int unitType, UBYTE inputs, UBYTE mixes);
    ~cMultiPriorityDucker() override;

    void SetMixer(cMixer* mixer) { mMixer = mixer; }
    void SetMixMixer(cMixMixer* mixMixer) { mMixMixer = mixMixer; }
    // The per-mix recall areas and the Other area's priority-input-settings flag.
    void SetRecallFilters(sMixSceneSafeRecallFilter const* mixAreas, bool otherProtected);
    cMixer* GetMixer() const { return mMixer; }
    cMixMixer* GetMixMixer() const { return mMixMixer; }
    bool IsOtherAreaProtected() const { return mOtherProtected; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    int GetUnitType() const { return mUnitType; }

private:
    cMixerConfigurationBase& mConfiguration;
    int mUnitType;
    cMixer* mMixer = nullptr;
    cMixMixer* mMixMixer = nullptr;
    sMixSceneSafeRecallFilter const* mMixAreas = nullptr;
    bool mOtherProtected = false;
};
