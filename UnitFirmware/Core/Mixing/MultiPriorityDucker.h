#pragma once
// "Multi Priority Ducker": each zone names up to two priority inputs (a paging microphone,
// say). The object takes the post-fade meter of every input that is a priority input
// somewhere from the unit's "Metering Repeater", and while such an input is above its
// threshold it turns the rest of its zones down by the input's depth, holds, and lets go at
// the input's release rate. It keeps, per input, the threshold, depth and release, per zone
// the two priority inputs, and hands each zone two ducking gains to the zone mixer and the
// zone send matrix, which add them to their crosspoint gains (GetDuckerDepth).
//
// Parameters (method 4096 + n): thresholds 4096 + i, depths 4160 + i, releases 4224 + i
// (gain words by the rules below), priority-1 inputs 4288 + z, priority-2 inputs 4352 + z
// (a byte, 255 none), the zones' two ducking gains 4416 + z and 4480 + z (SWORD read-outs).
// Meter levels come in as method 256 + i. Status version 2: 2, I, Z, per input threshold,
// depth and release (SWORDs), per zone the two priority inputs.
#include "Common/DuckerSettings.h"
#include "TWNet/Core/TWNetTypes.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

class cMixMixer;
class cMixer;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
struct sMixSceneSafeRecallFilter;

class cMultiPriorityDucker : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 448;
    static constexpr int MAX_CHANNELS = 64;
    static constexpr UBYTE NO_INPUT = 255;
    static constexpr UWORD START_SENTINEL = 45474;
    static constexpr UWORD END_SENTINEL = 4731;
    static constexpr UBYTE STATUS_VERSION = 2;
    static constexpr UWORD HOLD_TIME = 16;             // meter updates a ducking is held
    static constexpr SWORD THRESHOLD_WORD_OFFSET = 4608;
    static constexpr SWORD RELEASE_WORD_SCALE = 50;     // meter updates a second
    // Parameter numbers (method less 4096) of the first input or zone of each kind.
    enum eParameter : UWORD {
        THRESHOLD = 0,
        DEPTH = 64,
        RELEASE = 128,
        PRIORITY_1 = 192,
        PRIORITY_2 = 256,
        DUCKING_1 = 320,
        DUCKING_2 = 384,
    };
    static constexpr UWORD METER_LEVEL_METHOD = 256;   // + input
    static constexpr char const* METERING_REPEATER_NAME = "Metering Repeater";
    static constexpr UWORD METER_SOURCE_METHOD = 4680;   // + input: the repeater's post-fade input meter

    cMultiPriorityDucker(char const* name, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                         int unitType, UBYTE inputs, UBYTE zones);
    ~cMultiPriorityDucker() override;

    // The objects whose crosspoints into a zone follow its ducking gains (given by the audio
    // core once both exist).
    void SetMixer(cMixer* mixer) { mMixer = mixer; }
    void SetMixMixer(cMixMixer* mixMixer) { mMixMixer = mixMixer; }
    // The recall filter's zone areas (64) and its priority-input-settings flag. Until they are
    // given, a scene recall (14) leaves every setting alone.
    void SetRecallFilters(sMixSceneSafeRecallFilter const* zoneAreas, bool settingsProtected);

    // Defaults for every input and no priority input in any zone; the zones' ducking ends
    // at once (their crosspoints are worked out again) and the meter links go.
    void Reset();
    // The ducking gain of an input in a zone; input 255 (the send matrix) is ducked only
    // when the zone has a priority-1 input.
    GAIN GetDuckerDepth(UBYTE input, UBYTE zone) const;
    // An input pair changed between mono and stereo: the links follow which inputs meter.
    void InputStereoChanged(UBYTE pair);
    // Adds or removes the meter link of one input, or adds those of every priority input.
    void CreateAssignments(UBYTE input, bool remove);
    void CreateAssignments();
    // Takes each zone's ducking gains from its priority inputs' gain reductions.
    void CalculateDuckerXPointGains();
    // One meter level of an input (what method 256 + input carries).
    void MeterValueRxed(UBYTE input, SWORD level);
    void RecalculateHighestInputThatIsPriority();
    // Whether the input (or the first input of its stereo pair) is a priority input of a zone.
    bool IsInputPriority(UBYTE input) const;

    // Settings and state as they stand (outside the unit's inputs and zones: defaults, none, 0).
    sDuckerSettings GetSettings(UBYTE input) const;
    UBYTE GetPriority1Input(UBYTE zone) const { return Priority(zone, 0); }
    UBYTE GetPriority2Input(UBYTE zone) const { return Priority(zone, 1); }
    GAIN GetDucking1(UBYTE zone) const { return zone < mNumberOfZones ? mDucking[0][zone] : 0; }
    GAIN GetDucking2(UBYTE zone) const { return zone < mNumberOfZones ? mDucking[1][zone] : 0; }
    GAIN GetGainReduction(UBYTE input) const { return input < mNumberOfInputs ? mGainReduction[input] : 0; }
    bool IsMeterLinked(UBYTE input) const { return input < mNumberOfInputs && mMeterLinked[input]; }
    UBYTE GetHighestPriorityInput() const { return mHighestPriorityInput; }
    bool IsOtherAreaProtected() const { return mSettingsProtected; }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfZones() const { return mNumberOfZones; }
    int GetUnitType() const { return mUnitType; }
    cMixer* GetMixer() const { return mMixer; }
    cMixMixer* GetMixMixer() const { return mMixMixer; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    cStoredCells const& GetStoredCells() const { return mCells; }

    // The parameter word rules.
    static UWORD ThresholdToWord(SWORD threshold);
    static SWORD WordToThreshold(UWORD word);
    static UWORD DepthToWord(SWORD depth);
    static SWORD WordToDepth(UWORD word);
    static UWORD ReleaseToWord(SWORD release);
    static SWORD WordToRelease(UWORD word);

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    void LoadDefaults();
    void StoreSettings(UBYTE input, sDuckerSettings const& settings);
    // which: 0 for priority 1, 1 for priority 2. A stored input outside the unit reads as none.
    UBYTE Priority(UBYTE zone, int which) const;
    // Stores a zone's priority input, ends the ducking it gave, works out the zone's
    // crosspoints again and brings the meter links up to date.
    void SetPriority(UBYTE zone, int which, UBYTE input);
    // The input that meters for an input: the first of its pair when the pair is stereo.
    UBYTE MeteringInput(UBYTE input) const;
    bool IsInputStereo(UBYTE input) const;
    bool IsZoneStereo(UBYTE zone) const;
    // Adds the links every priority input needs and removes those no input needs.
    void SyncMeterLinks();
    void CalculateHoldTime(UBYTE input);
    // The zone's crosspoints in the mixer and the send matrix (and its partner's when stereo).
    void RecalculateZone(UBYTE zone);
    void InformOtherObjectsOfNewThreshold(UBYTE input);
    void InformOtherObjectsOfNewDepth(UBYTE input);
    void InformOtherObjectsOfNewRelease(UBYTE input);
    void InformOtherObjectsOfNewPriority1Input(UBYTE zone);
    void InformOtherObjectsOfNewPriority2Input(UBYTE zone);
    void InformOtherObjectsOfNewGR(UBYTE zone, int which);
    // Sets a zone's ducking gain; announced when it changed. True when it changed.
    bool SetDucking(UBYTE zone, int which, GAIN gain);

    cMixerConfigurationBase& mConfiguration;
    int mUnitType;
    UBYTE mNumberOfInputs;
    UBYTE mNumberOfZones;
    cStoredCells mCells;
    UBYTE* mSettingsCells[MAX_CHANNELS] = {};
    UBYTE* mPriorityCells[2][MAX_CHANNELS] = {};

    GAIN mGainReduction[MAX_CHANNELS] = {};
    UWORD mHoldCountdown[MAX_CHANNELS] = {};
    bool mMeterLinked[MAX_CHANNELS] = {};
    GAIN mDucking[2][MAX_CHANNELS] = {};
    SWORD mStash[MAX_CHANNELS / 2];   // the left input's level of each stereo pair
    UBYTE mHighestPriorityInput = 0;
    bool mChanged = false;

    sMixSceneSafeRecallFilter const* mZoneAreas = nullptr;
    bool mSettingsProtected = true;
    cMixer* mMixer = nullptr;
    cMixMixer* mMixMixer = nullptr;
};
