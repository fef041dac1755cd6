#pragma once
// "XOver Levels %02d": the output level and polarity of each way of a zone's crossover. It
// writes nothing itself: its parameters are linked to the zone mixer's output gain and
// polarity of the ways' mixes, which apply them. It keeps its own copy of the mixer
// configuration to know the ways' mixes, and links again when the configuration changes.
//
// Parameters: 0-3 (4096-4099) level of ways 0-3, a gain word; 4-7 (4100-4103) polarity
// inversion of ways 0-3. Status (version 2, 13 bytes): per way the level word and the
// polarity flag; version 1 (four level words) is taken with every polarity normal.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

class cXOverLevelControl : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 8;
    static constexpr UWORD SENTINEL_BEGINNING = 4908;   // 0x132C
    static constexpr UWORD SENTINEL_END = 49680;        // 0xC210
    static constexpr UBYTE VERSION1 = 1;
    static constexpr UBYTE CURRENT_VERSION = 2;
    static constexpr int WAYS = 4;
    static constexpr UWORD DEFAULT_LEVEL = 0x8000;   // 0 dB
    static constexpr UWORD MIXER_OUTPUT_GAIN = 28928;
    static constexpr UWORD MIXER_OUTPUT_POLARITY = 28992;

    cXOverLevelControl(char const* name, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                       UBYTE zone);
    ~cXOverLevelControl() override;

    // Links (or, with remove, unlinks) the levels and polarities to the zone mixer's outputs
    // of the ways' mixes.
    void CreateAssignments(bool remove);
    void MixerConfigAboutToChange() { CreateAssignments(true); }
    void MixerConfigChanged(cMixerConfigurationBase const& configuration);
    void ZoneStereoChanged(cMixerConfigurationBase const& configuration);
    // Takes a copy of the configuration without linking.
    void NewMixerConfiguration(cMixerConfigurationBase const& configuration) { mConfiguration = configuration; }

    bool IsRecallProtected() const { return GetRecallFilter(); }
    UWORD GetLevel(int way) const;
    bool GetPolarity(int way) const;
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    void StoreLevel(int way, UWORD level);

    cMixerConfiguration mConfiguration;
    UBYTE mZone;
    cStoredCells mCells;
    UBYTE* mLevels;
    UBYTE* mPolarities;
};
