#pragma once
// "Mixer": the zone mixer, every input channel into every zone, and its driver. Per input a
// gain, mute and fade length; per crosspoint (input to zone) a gain, mute, on switch, fade
// length and 32 control-group assigns; per zone a gain, mute, polarity, balance and fade
// length; 32 control groups with gain, mute and fade length; the group assigns of inputs and
// zones; and the read-outs of what they add up to. The object keeps its settings in its
// stored cells, works out one result gain per crosspoint and one level per zone (groups,
// stereo pairs, balance, the priority ducker's ducking) and has its driver write them to the
// FPGA mixing engine and the mix processor. Scene recalls fade on the 20 ms action tick.
//
// Parameters (method 4096 + n; i input, z zone, g group): crosspoint result gains 4096 +
// 64i + z, gains 8192 + 64i + z, fade lengths 12288 + ..., mutes 16384 + ..., on switches
// 20480 + ..., totals 24576 + ... (read-out); input gains 28672 + i, fade lengths 28736 + i,
// mutes 28800 + i, totals 28864 + i (read-out); zone gains 28928 + z, polarities 28992 + z,
// fade lengths 29056 + z, mutes 29120 + z, totals 29184 + z (read-out), balances 29248 + z;
// group gains 29312 + g, fade lengths 29344 + g, mutes 29376 + g; input group assigns
// 29408 + 32i + g, zone group assigns 31456 + 32z + g; crosspoint group assigns (32 bytes)
// 33504 + 64i + z.
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

#include <cstddef>
#include <memory>

class cFPGAMixer;
class cFPGAMixProc;
class cMixerConfigurationBase;
class cMixerDriver;
class cMultiPriorityDucker;
class cNonVolatileStorageManager;
class cUnitMIDIManager;
class cUnitSceneSafesOrRecallFilter;

// The send-source index an input-to-mix crosspoint carries in its word's low four bits.
enum eInputMixSendSourceIndex : UBYTE {
    INPUT_MIX_SEND_SOURCE_INDEX = 0,
};

class cMixer : public cProcessingObject
{
public:
    static constexpr char const* OBJECT_NAME = "Mixer";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 33504;
    static constexpr int MAX_INPUTS = 64;
    static constexpr int MAX_ZONES = 64;
    static constexpr int GROUPS = 32;
    static constexpr UWORD START_SENTINEL = 49084;   // 0xBFBC
    static constexpr UWORD END_SENTINEL = 49328;     // 0xC0B0
    static constexpr UBYTE STATUS_VERSION = 2;
    static constexpr SWORD STEREO_INTO_MONO_GAIN = -1536;   // each side of a stereo input into a mono zone
    static constexpr UBYTE BALANCE_CENTRE = 37;
    // Status record blocks.
    static constexpr int STATUS_ZONE_BYTES = 38;
    static constexpr int STATUS_XPOINT_BYTES = 10;
    static constexpr int STATUS_INPUT_BYTES = 37;
    static constexpr int STATUS_GROUP_BYTES = 5;

    // Methods of input 0, zone 0, group 0 of each kind.
    enum eMethod : UWORD {
        RESULT_GAIN = 4096,
        XPOINT_GAIN = 8192,
        XPOINT_FADE_LENGTH = 12288,
        XPOINT_MUTE = 16384,
        XPOINT_ON = 20480,
        XPOINT_TOTAL = 24576,
        INPUT_GAIN = 28672,
        INPUT_FADE_LENGTH = 28736,
        INPUT_MUTE = 28800,
        INPUT_TOTAL = 28864,
        ZONE_GAIN = 28928,
        ZONE_POLARITY = 28992,
        ZONE_FADE_LENGTH = 29056,
        ZONE_MUTE = 29120,
        ZONE_TOTAL = 29184,
        ZONE_BALANCE = 29248,
        GROUP_GAIN = 29312,
        GROUP_FADE_LENGTH = 29344,
        GROUP_MUTE = 29376,
        INPUT_GROUP_ASSIGN = 29408,
        ZONE_GROUP_ASSIGN = 31456,
        XPOINT_GROUP_ASSIGNS = 33504,
        END_OF_METHODS = 37600,
    };
    static UWORD XPointMethod(eMethod kind, int input, int zone) { return UWORD(kind + 64 * input + zone); }

    // One input's stored record (always 64 zone slots), in the unit's native byte order.
    struct sInputAttributes {
        sGainXFade mGain;
        UBYTE mMute;
        UBYTE mReserved;
        sGainXFade mXPointGain[MAX_ZONES];
        UBYTE mXPointMute[MAX_ZONES];
        UBYTE mXPointOn[MAX_ZONES];
        UBYTE mXPointGroups[MAX_ZONES][GROUPS];
        UBYTE mGroups[GROUPS];
    };
    // One zone's stored record. A zone pair's balance lives in its first zone (position and
    // first-side gain) and its second zone (second-side gain).
    struct sOutputAttributes {
        sGainXFade mGain;
        UBYTE mMute;
        UBYTE mPolarity;
        UBYTE mGroups[GROUPS];
        GAIN mBalanceFirst;
        GAIN mBalanceSecond;
        UBYTE mBalancePosition;
        UBYTE mReserved;
    };

    cMixer(cMixerDriver* driver, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
           UBYTE inputs, UBYTE zones, cMultiPriorityDucker* ducker);
    ~cMixer() override;

    // Crossfades: one ramp pass every fourth tick while anything fades.
    void ActionTick() override;

    // The gain computations (results and totals stored, written and announced when they change).
    void CalculateTotalInputMainGain(UBYTE input);
    void CalculateTotalMatrixMainGain(UBYTE input, UBYTE zone);
    GAIN CalculateGain(UBYTE input, UBYTE zone) const;
    bool SetRawGain(UBYTE input, UBYTE zone, GAIN gain);
    void SetRawGainAndInform(UBYTE input, UBYTE zone, GAIN gain);
    // The crosspoint's result worked out and written (its total as it stands).
    void CalculateAndSetGains(UBYTE input, UBYTE zone);
    // Total and result of every input's crosspoint into the zone (the ducker calls it).
    void CalculateZoneXpointGains(UBYTE zone);
    void CalculateTotalOutputMainGain(UBYTE zone);
    // The zone's total and output level, written through the mix processor.
    void SetMixGain(UBYTE zone);
    bool IsInputChannelMutedByGroup(UBYTE input) const;
    bool IsMatrixChannelMutedByGroup(UBYTE input, UBYTE zone) const;
    bool IsOutputChannelMutedByGroup(UBYTE zone) const;

    // An input or zone pair changed between mono and stereo (the configuration holds the new flag).
    void InputStereoChanged(UBYTE pair);
    void ZoneStereoChanged(UBYTE pair);
    // The configured zone count or a pair flag changed without a stereo call (a committed
    // configuration): every result and the levels of the zones whose pair changed are worked
    // out again. The mixer also looks for such a change on every tick and message.
    void MixerConfigurationChanged();

    // The unit's recall filter block (kept by reference); the ducker gets its zone areas and
    // its priority-settings flag.
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter);

    // The unit's MIDI mapping.
    void SetUnitMIDIManager(cUnitMIDIManager* manager);
    void SyncMIDIStashes();
    void MIDISetInputMainGain(UBYTE input, UWORD word);
    void MIDISetInputMainMute(UBYTE input, bool mute);
    void MIDISetOutputMainGain(UBYTE zone, UWORD word);
    void MIDISetOutputMainMute(UBYTE zone, bool mute);
    void MIDISetGroupGain(UBYTE group, UWORD word);
    void MIDISetGroupMute(UBYTE group, bool mute);
    void MIDISetInputSendGain(UBYTE input, UBYTE zone, UWORD word);
    void MIDISetInputSendMute(UBYTE input, UBYTE zone, bool mute);
    void MIDIGetInputGain(UBYTE input);
    void MIDIGetInputMute(UBYTE input);
    void MIDIGetOutputGain(UBYTE zone);
    void MIDIGetOutputMute(UBYTE zone);
    void MIDIGetGroupGain(UBYTE group);
    void MIDIGetGroupMute(UBYTE group);
    void MIDIGetInputSendGain(UBYTE input, UBYTE zone);
    void MIDIGetInputSendMute(UBYTE input, UBYTE zone);

    // Settings and state as they stand; null or off outside the mixer's inputs and zones.
    sInputAttributes const* GetInput(UBYTE input) const { return input < mNumberOfInputs ? &mInputs[input] : nullptr; }
    sOutputAttributes const* GetZone(UBYTE zone) const { return zone < mNumberOfZones ? &mZones[zone] : nullptr; }
    sGainXFade GetGroupGain(UBYTE group) const { return group < GROUPS ? mGroupGains[group] : sGainXFade(); }
    bool GetGroupMute(UBYTE group) const { return group < GROUPS && mGroupMutes[group] != 0; }
    GAIN GetResultGain(UBYTE input, UBYTE zone) const;
    GAIN GetTotalMatrixGain(UBYTE input, UBYTE zone) const;
    GAIN GetTotalInputGain(UBYTE input) const { return input < mNumberOfInputs ? mTotalInput[input] : GAIN_OFF; }
    GAIN GetTotalOutputGain(UBYTE zone) const { return zone < mNumberOfZones ? mTotalOutput[zone] : GAIN_OFF; }
    bool IsFading() const { return mRamp.IsFading(); }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfZones() const { return mNumberOfZones; }
    cMixerDriver* GetDriver() const { return mDriver; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    cMultiPriorityDucker* GetDucker() const { return mDucker; }
    cUnitMIDIManager* GetUnitMIDIManager() const { return mMIDIManager; }
    cUnitSceneSafesOrRecallFilter const* GetRecallFilters() const { return mFilter; }
    cStoredCells const& GetStoredCells() const { return mCells; }
    // The status record's length for a number of inputs and zones (version 2).
    static int StatusLength(int inputs, int zones);

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    // What an input brings to the result gain of each of its crosspoints.
    struct sInputGainTerms {
        UBYTE configuredZones;
        bool off;   // muted, or its total is off
        bool stereo;
    };
    sInputGainTerms InputGainTerms(UBYTE input) const;
    GAIN CalculateGain(sInputGainTerms const& terms, UBYTE input, UBYTE zone) const;
    enum eXPointField { XPOINT_FIELD_GAIN, XPOINT_FIELD_FADE_LENGTH, XPOINT_FIELD_MUTE, XPOINT_FIELD_ON };
    enum eInputField { INPUT_FIELD_GAIN, INPUT_FIELD_FADE_LENGTH, INPUT_FIELD_MUTE };
    enum eZoneField { ZONE_FIELD_GAIN, ZONE_FIELD_POLARITY, ZONE_FIELD_FADE_LENGTH, ZONE_FIELD_MUTE };

    void LoadDefaults();
    // Every total, result and zone level from the settings as they stand (also after a
    // group change, which reaches all of them).
    void CalculateEverything();
    // The input's crosspoint results (its total as it stands).
    void CalculateInputXPoints(UBYTE input);
    // Steps 2-4 of the crosspoint, then its result.
    void CalculateXPoint(UBYTE input, UBYTE zone);
    // Whether the assigned groups let a channel through; sum gets their gains.
    bool AssignedGroups(UBYTE const* assigns, SLONG& sum) const;
    bool IsGroupMuted(UBYTE const* assigns) const;
    GAIN Ducking(UBYTE input, UBYTE zone) const;

    UBYTE ConfiguredZones() const;
    bool IsInputStereo(int input) const;
    bool IsZoneStereo(int zone) const;
    bool IsRightInput(int input) const { return (input & 1) != 0 && IsInputStereo(input); }
    bool IsRightZone(int zone) const { return (zone & 1) != 0 && IsZoneStereo(zone); }
    // The partner of a left channel of a stereo pair, or -1.
    int InputPartner(int input) const;
    int ZonePartner(int zone) const;
    // Looks for a change of configuration that no stereo call announced.
    void CheckConfiguration();
    void TakeConfigurationSnapshot();

    // Settings from messages and MIDI. A stereo pair's second channel is refused and its first
    // channel sets both; they recompute and return whether the value was applied. Nothing is
    // echoed or sent to MIDI here.
    bool ApplyXPoint(eXPointField field, UBYTE input, UBYTE zone, UWORD value);
    bool ApplyInput(eInputField field, UBYTE input, UWORD value);
    bool ApplyZone(eZoneField field, UBYTE zone, UWORD value);
    bool ApplyBalance(UBYTE zone, UWORD position);
    void ApplyGroupGain(UBYTE group, GAIN gain);
    void ApplyGroupMute(UBYTE group, bool mute);
    bool ApplyInputGroupAssign(UBYTE input, UBYTE group, bool on);
    bool ApplyZoneGroupAssign(UBYTE zone, UBYTE group, bool on);
    bool ApplyXPointGroupAssigns(UBYTE input, UBYTE zone, UBYTE const* flags);
    void SetBalance(UBYTE zone, UBYTE position);
    void JumpGain(sGainXFade& gain, GAIN value);

    // Status record: one block of each kind.
    void ReadZoneStatus(cRecordReader& record, UBYTE zone, bool ignoreFilter);
    void ReadXPointStatus(cRecordReader& record, UBYTE input, UBYTE zone, bool ignoreFilter);
    void ReadInputStatus(cRecordReader& record, UBYTE input, bool ignoreFilter);
    void ReadGroupStatus(cRecordReader& record, UBYTE group, bool ignoreFilter);
    // A gain from a status record: a jump (announced) or the start of a fade.
    void TakeStatusGain(sGainXFade& gain, GAIN value, bool ignoreFilter, UWORD method);
    // The left channels' settings copied to their stereo partners after a status record.
    void CopyToStereoPartners();
    void CopyXPoint(UBYTE fromInput, UBYTE fromZone, UBYTE toInput, UBYTE toZone);

    void InformObjectsOfNewRawGain(UBYTE input, UBYTE zone);
    void InformObjectsOfNewMatrixGain(UBYTE input, UBYTE zone);
    void InformObjectsOfNewMatrixMute(UBYTE input, UBYTE zone);
    void InformObjectsOfNewMatrixOn(UBYTE input, UBYTE zone);
    void InformObjectsOfNewMatrixXFadeTime(UBYTE input, UBYTE zone);
    void InformObjectsOfNewMatrixGroups(UBYTE input, UBYTE zone);
    void InformObjectsOfNewMatrixTotal(UBYTE input, UBYTE zone);
    void InformObjectsOfNewInputGain(UBYTE input);
    void InformObjectsOfNewInputMute(UBYTE input);
    void InformObjectsOfNewInputXFadeTime(UBYTE input);
    void InformObjectsOfNewInputTotal(UBYTE input);
    void InformObjectsOfNewInputGroup(UBYTE input, UBYTE group);
    void InformObjectsOfNewZoneGain(UBYTE zone);
    void InformObjectsOfNewZoneMute(UBYTE zone);
    void InformObjectsOfNewZoneXFadeTime(UBYTE zone);
    void InformObjectsOfNewZoneBalance(UBYTE zone);
    void InformObjectsOfNewZoneTotal(UBYTE zone);
    void InformObjectsOfNewZoneGroup(UBYTE zone, UBYTE group);
    void InformObjectsOfNewGroupGain(UBYTE group);
    void InformObjectsOfNewGroupMute(UBYTE group);
    void InformObjectsOfNewGroupXFadeTime(UBYTE group);

    cMixerDriver* mDriver;
    cMixerConfigurationBase& mConfiguration;
    cMultiPriorityDucker* mDucker;
    UBYTE mNumberOfInputs;
    UBYTE mNumberOfZones;
    cStoredCells mCells;
    sInputAttributes* mInputs = nullptr;
    sOutputAttributes* mZones = nullptr;
    sGainXFade* mGroupGains = nullptr;
    UBYTE* mGroupMutes = nullptr;
    // Records of their own when the store hands out cells the records cannot lie in.
    std::unique_ptr<sInputAttributes[]> mOwnInputs;
    std::unique_ptr<sOutputAttributes[]> mOwnZones;
    std::unique_ptr<sGainXFade[]> mOwnGroupGains;

    GAIN mResult[MAX_INPUTS][MAX_ZONES];
    GAIN mTotalMatrix[MAX_INPUTS][MAX_ZONES];
    GAIN mTotalInput[MAX_INPUTS];
    GAIN mTotalOutput[MAX_ZONES];
    cRampSchedule mRamp;
    cUnitSceneSafesOrRecallFilter const* mFilter = nullptr;
    cUnitMIDIManager* mMIDIManager = nullptr;
    // The configuration the results were last worked out for.
    UBYTE mSnapshotZones = 0;
    bool mSnapshotInputPairs[MAX_INPUTS / 2] = {};
    bool mSnapshotZonePairs[MAX_ZONES / 2] = {};
    UBYTE mSnapshotInputFlagBytes[MAX_INPUTS / 2] = {};
    UBYTE mSnapshotZoneFlagBytes[MAX_ZONES / 2] = {};
};

static_assert(sizeof(cMixer::sInputAttributes) == 2730, "an input record is 2730 bytes in storage");
static_assert(offsetof(cMixer::sInputAttributes, mXPointGain) == 10, "input record layout");
static_assert(offsetof(cMixer::sInputAttributes, mXPointMute) == 522, "input record layout");
static_assert(offsetof(cMixer::sInputAttributes, mXPointOn) == 586, "input record layout");
static_assert(offsetof(cMixer::sInputAttributes, mXPointGroups) == 650, "input record layout");
static_assert(offsetof(cMixer::sInputAttributes, mGroups) == 2698, "input record layout");
static_assert(sizeof(cMixer::sOutputAttributes) == 48, "a zone record is 48 bytes in storage");
static_assert(offsetof(cMixer::sOutputAttributes, mGroups) == 10, "zone record layout");
static_assert(offsetof(cMixer::sOutputAttributes, mBalanceFirst) == 42, "zone record layout");
static_assert(offsetof(cMixer::sOutputAttributes, mBalancePosition) == 46, "zone record layout");

class cMixerDriver : public cAudioDriver
{
public:
    // Builds the "Mixer" object as well, which writes its coefficients at once.
    cMixerDriver(cFPGAMixer* mixer, cFPGAMixProc* mixProcessor, cNonVolatileStorageManager& storage,
                 cMixerConfigurationBase& configuration, UBYTE inputs, UBYTE zones, cMultiPriorityDucker* ducker);
    ~cMixerDriver() override;

    // Writes the coefficient of a result gain to crosspoint (input, zone) of the FPGA mixer.
    void SetMatrixGain(UBYTE input, UBYTE zone, GAIN gain);
    // Writes a zone's level coefficient through the mix processor.
    void SetMixGain(UBYTE zone, GAIN gain, bool inverted);
    // The crosspoint word of a gain: the table 1 coefficient with its low four bits cleared
    // (send-source index 0); 0 below about -103.9 dB and for off.
    static ULONG CrosspointWord(GAIN gain);
    // A zone level word: the table 2 coefficient shifted right by two bits, negated for an
    // inverted polarity; 0 below about -103.9 dB and for off.
    static ULONG ZoneLevelWord(GAIN gain, bool inverted);

    cMixer* GetMixer() const;
    cFPGAMixer* GetFPGAMixer() const { return mFPGAMixer; }
    cFPGAMixProc* GetMixProcessor() const { return mMixProcessor; }

private:
    cFPGAMixer* mFPGAMixer;
    cFPGAMixProc* mMixProcessor;
};
