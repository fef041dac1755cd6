#pragma once
// "XOver Levels %02d": the level and polarity of each way of a zone's crossover.
// stand-in: the full crossover level control, which sets the ways' gains in the mix processor, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;
class cTWNetMessage;

class cXOverLevelControl : public cStandInNetObject
{
public:
    cXOverLevelControl(char const* name, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                       UBYTE zone);
    ~cXOverLevelControl() override;

    void CreateAssignments(bool remove);
    void NewMixerConfiguration(cMixerConfigurationBase const& configuration) { mConfiguration = configuration; }
    void SetRecallFilter(bool protect) { cStandInNetObject::SetRecallFilter(protect); }

protected:
    // Status (version 2, 13 bytes): per way its level word and polarity flag; version 1
    // (four level words) is taken with every polarity normal.
    bool GetStatusRecord(cRecordWriter& record) const override;
    void TakeStatus(cTWNetMessage const& message) override;

private:
    cMixerConfiguration mConfiguration;
    UBYTE mZone;
};
